// The HTTP transport against servers on this computer: with several requests in flight, the
// answers in the order of the requests, the requests really at once, the connections kept,
// the login only to the book's server, a server that answers one at a time, a request without
// an answer, and the stop flag.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "sync/curl_transport.h"
#include "sync/sync_error.h"
#include "sync/url.h"
#include "tests/sync/threaded_http.h"

namespace tolvane {
namespace {

using testing::ThreadedHttp;

// The server's ways, one each.
ThreadedHttp::Options Plain() { return {}; }
ThreadedHttp::Options Gated(std::size_t n) {
  ThreadedHttp::Options o;
  o.gate = n;
  return o;
}
ThreadedHttp::Options Requiring(const std::string& authorization) {
  ThreadedHttp::Options o;
  o.authorization = authorization;
  return o;
}
ThreadedHttp::Options OneAtATime() {
  ThreadedHttp::Options o;
  o.oneAtATime = true;
  return o;
}
ThreadedHttp::Options Silent() {
  ThreadedHttp::Options o;
  o.silent = true;
  return o;
}

// Settings whose timeout is far longer than any test: an answer given up came from the flag.
HttpSettings Stoppable(const std::atomic<bool>& stop) {
  HttpSettings settings;
  settings.totalTimeout = std::chrono::minutes(2);
  settings.stop = &stop;
  return settings;
}

std::vector<Request> Gets(const ThreadedHttp& server, int n, const std::string& method = "GET") {
  std::vector<Request> requests;
  for (int i = 0; i < n; ++i)
    requests.push_back({method, server.Url("/card-" + std::to_string(i) + ".vcf"), {}, method == "PUT" ? "BEGIN:VCARD" : ""});
  return requests;
}

void ExpectAnswersInOrder(const std::vector<Request>& requests, const std::vector<Response>& answers) {
  ASSERT_EQ(answers.size(), requests.size());
  for (std::size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(answers[i].status, 200) << i;
    EXPECT_EQ(answers[i].body, requests[i].url.substr(requests[i].url.find("/card"))) << i;
  }
}

TEST(CurlTransportInFlight, KeepsFourRequestsUnderWayAndAnswersInTheirOrder) {
  ThreadedHttp server(Gated(4));
  CurlTransport transport(HttpSettings{});
  for (const char* method : {"GET", "PUT", "DELETE"}) {
    const std::vector<Request> requests = Gets(server, 10, method);
    ExpectAnswersInOrder(requests, transport.SendAll(requests));
  }
  EXPECT_EQ(server.maxUnderWay(), 4u);  // never more than asked for
  EXPECT_EQ(server.requests(), 30u);
  EXPECT_EQ(transport.requests(), 30u);
  // The four connections serve every batch, and a single request after them.
  EXPECT_EQ(transport.Send(Gets(server, 1)[0]).status, 200);
  EXPECT_LE(server.connections(), 4u);
}

TEST(CurlTransportInFlight, TakesTheNumberInFlightFromTheSettings) {
  const struct {
    std::size_t asked, underWay;
  } cases[] = {{1, 1}, {0, 1}, {2, 2}, {6, 6}};
  for (const auto& c : cases) {
    ThreadedHttp server(Gated(c.underWay));
    HttpSettings settings;
    settings.inFlight = c.asked;
    CurlTransport transport(settings);
    const std::vector<Request> requests = Gets(server, 12);
    ExpectAnswersInOrder(requests, transport.SendAll(requests));
    EXPECT_EQ(server.maxUnderWay(), c.underWay) << c.asked;
    EXPECT_LE(server.connections(), c.underWay) << c.asked;
  }
}

TEST(CurlTransportInFlight, AServerThatAnswersOneAtATimeGetsThemAll) {
  ThreadedHttp::Options serial;
  serial.serial = true;
  const struct {
    const char* what;
    ThreadedHttp::Options options;
    std::size_t connections;
  } cases[] = {{"closing each connection", OneAtATime(), 9}, {"keeping them", serial, 4}};
  for (const auto& c : cases) {
    ThreadedHttp server(c.options);
    CurlTransport transport(HttpSettings{});
    const std::vector<Request> requests = Gets(server, 9, "PUT");
    ExpectAnswersInOrder(requests, transport.SendAll(requests));
    EXPECT_EQ(server.maxUnderWay(), 1u) << c.what;
    EXPECT_EQ(server.connections(), c.connections) << c.what;
  }
}

TEST(CurlTransportInFlight, SendsTheLoginOnlyToTheBooksServer) {
  const std::string basic = "Basic YWxpY2U6c2VjcmV0";  // alice:secret
  ThreadedHttp server(Requiring(basic));
  HttpSettings settings;
  settings.user = "alice";
  settings.password = "secret";
  settings.origins = {OriginOf(server.Url("/"))};
  CurlTransport transport(settings);
  const std::vector<Request> requests = Gets(server, 8, "PUT");
  ExpectAnswersInOrder(requests, transport.SendAll(requests));
  std::size_t withLogin = 0;
  for (const std::string& a : server.authorizations()) withLogin += a == basic;
  EXPECT_EQ(withLogin, 8u);

  ThreadedHttp other(Requiring(basic));  // another port: another origin
  CurlTransport elsewhere(settings);
  for (const Response& r : elsewhere.SendAll(Gets(other, 5))) EXPECT_EQ(r.status, 401);
  for (const std::string& a : other.authorizations()) EXPECT_EQ(a, "");
}

TEST(CurlTransportInFlight, ARequestWithoutAnAnswerFailsTheBatch) {
  ThreadedHttp server(Plain());
  int port = 0;
  const int closed = testing::ListenOnLoopback(port);
  close(closed);  // nothing listens there
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(port);
  CurlTransport transport(HttpSettings{});
  std::vector<Request> requests = Gets(server, 6);
  requests[3].url = nowhere + "/card-3.vcf";
  try {
    transport.SendAll(requests);
    ADD_FAILURE() << "answers from a port where nothing listens";
  } catch (const SyncError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("no answer from " + nowhere + ": ", 0), 0u) << e.what();
  }
  // The transport goes on serving after the failure.
  const std::vector<Request> again = Gets(server, 5);
  ExpectAnswersInOrder(again, transport.SendAll(again));
}

TEST(CurlTransportInFlight, AnAddressRefusedStopsTheBatchBeforeAnythingIsSent) {
  ThreadedHttp server(Plain());
  CurlTransport transport(HttpSettings{});
  std::vector<Request> requests = Gets(server, 4);
  requests[2].url = "http://dav.example.org/card.vcf";  // plain http away from this computer
  EXPECT_THROW(transport.SendAll(requests), SyncError);
  EXPECT_EQ(server.requests(), 0u);
}

TEST(CurlTransportInFlight, GivesUpEveryRequestUnderWayWhenToldToStop) {
  ThreadedHttp server(Silent());
  std::atomic<bool> stop{false};
  CurlTransport transport(Stoppable(stop));
  std::thread stopper([&] {
    while (server.requests() < 4) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop = true;
  });
  const auto start = std::chrono::steady_clock::now();
  try {
    transport.SendAll(Gets(server, 8));
    ADD_FAILURE() << "answers from a silent server";
  } catch (const SyncError& e) {
    EXPECT_STREQ(e.what(), "stopped");
  }
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(1));
  EXPECT_EQ(server.requests(), 4u);  // the four under way, and none after the stop
}

}  // namespace
}  // namespace tolvane
