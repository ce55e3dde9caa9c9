// A request that got no answer is told in words: a table of libcurl's codes (and, for a
// refused certificate, OpenSSL's reasons) to the text, none of which is libcurl's own; and
// the real transport against loopback servers that refuse, cut off, close or stay silent.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <cerrno>

#include "support/loopback_http.h"
#include "sync/curl_failure.h"
#include "sync/curl_transport.h"
#include "sync/sync_error.h"

namespace tolvane {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::LoopbackHttp;

constexpr char kUrl[] = "https://dav.example.org/book/";

TEST(NoAnswerText, SaysWhatHappenedInWords) {
  const struct {
    CurlFailure failure;
    const char* text;
  } cases[] = {
      {{CURLE_OPERATION_TIMEDOUT}, "no answer from https://dav.example.org: it did not answer in time"},
      {{CURLE_COULDNT_RESOLVE_HOST},
       "no answer from https://dav.example.org: no server is called dav.example.org (the name is not found: "
       "is the address right, and the network up?)"},
      {{CURLE_COULDNT_CONNECT, 0, ECONNREFUSED},
       "no answer from https://dav.example.org: the connection was refused: no server listens there"},
      {{CURLE_COULDNT_CONNECT, 0, ENETUNREACH}, "no answer from https://dav.example.org: the network does not reach it"},
      {{CURLE_COULDNT_CONNECT, 0, 0}, "no answer from https://dav.example.org: no connection could be made"},
      {{CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_HAS_EXPIRED},
       "no answer from https://dav.example.org: its certificate was refused: it has expired"},
      {{CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT},
       "no answer from https://dav.example.org: its certificate was refused: it is self-signed, and this computer "
       "does not trust it"},
      {{CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY},
       "no answer from https://dav.example.org: its certificate was refused: it comes from an authority that this "
       "computer does not trust"},
      {{CURLE_PEER_FAILED_VERIFICATION, X509_V_OK},
       "no answer from https://dav.example.org: its certificate was refused: it is made out to another name than "
       "dav.example.org"},
      {{CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_NOT_YET_VALID},
       "no answer from https://dav.example.org: its certificate was refused: it is not valid yet (is this "
       "computer's clock right?)"},
      {{CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_REVOKED},
       "no answer from https://dav.example.org: its certificate was refused: it has been revoked"},
      {{CURLE_SSL_CONNECT_ERROR}, "no answer from https://dav.example.org: the secure connection (TLS) failed"},
      {{CURLE_WRITE_ERROR},
       "the answer from https://dav.example.org is larger than 512 MiB, more than an address book holds"},
      {{CURLE_PARTIAL_FILE},
       "no answer from https://dav.example.org: the connection was cut off before the answer was complete"},
      {{CURLE_RECV_ERROR},
       "no answer from https://dav.example.org: the connection was cut off before the answer was complete"},
      {{CURLE_GOT_NOTHING}, "no answer from https://dav.example.org: it closed the connection without answering"},
      {{CURLE_ABORTED_BY_CALLBACK}, "stopped"},
      {{CURLE_TOO_MANY_REDIRECTS},
       "no answer from https://dav.example.org: the request failed (libcurl's error 47)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NoAnswerText(kUrl, c.failure), c.text) << c.failure.code;
}

TEST(NoAnswerText, NeverHoldsLibcurlsOwnTextNorALogin) {
  for (int code = 1; code < CURL_LAST; ++code) {
    const std::string text = NoAnswerText("https://qzuser:secret@dav.example.org/book/", {code, 20, ECONNREFUSED});
    EXPECT_THAT(text, Not(HasSubstr(curl_easy_strerror(static_cast<CURLcode>(code))))) << code;
    EXPECT_THAT(text, Not(HasSubstr("secret"))) << code;
    EXPECT_THAT(text, Not(HasSubstr("qzuser"))) << code;
  }
}

// The text of the SyncError that the real transport raises for `url`.
std::string FailureOf(const std::string& url, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  HttpSettings settings;
  settings.totalTimeout = timeout;
  CurlTransport transport(settings);
  try {
    transport.Send({"PROPFIND", url, {{"Depth", "0"}}, "<x/>"});
  } catch (const SyncError& e) {
    return e.what();
  }
  return "an answer";
}

TEST(CurlTransport, ARefusedConnectionIsToldInWords) {
  int port;
  {
    LoopbackHttp closed([](const testing::HttpExchange&) { return std::string(); });
    port = std::stoi(closed.hostPort().substr(10));
  }  // nothing listens there now
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(FailureOf(origin + "/book/"),
            "no answer from " + origin + ": the connection was refused: no server listens there");
}

TEST(CurlTransport, AnAnswerCutOffOrNeverGivenIsToldInWords) {
  LoopbackHttp cut([](const testing::HttpExchange&) {
    return std::string("HTTP/1.1 207 X\r\nContent-Length: 500\r\n\r\n<d:multistatus xmlns:d='DAV:'>");
  });
  EXPECT_EQ(FailureOf(cut.Url("/book/")),
            "no answer from http://" + cut.hostPort() + ": the connection was cut off before the answer was complete");
  LoopbackHttp silent([](const testing::HttpExchange&) { return std::string(); });
  EXPECT_EQ(FailureOf(silent.Url("/book/")),
            "no answer from http://" + silent.hostPort() + ": it closed the connection without answering");
}

TEST(CurlTransport, AServerThatNeverAnswersIsToldInWords) {
  const testing::SilentPort silent;
  const std::string origin = silent.Url("");
  EXPECT_EQ(FailureOf(origin + "/book/", std::chrono::milliseconds(300)),
            "no answer from " + origin + ": it did not answer in time");
}

}  // namespace
}  // namespace tolvane
