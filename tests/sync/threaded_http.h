#pragma once
// A small HTTP server on 127.0.0.1 for the tests of requests in flight at once: a thread a
// connection, kept alive between requests, each request answered 200 with its path as the body, and what it saw
// counted: connections, requests at once, Authorization headers.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_http.h"

namespace tolvane::testing {

class ThreadedHttp {
 public:
  struct Options {
    // Each request is held until this many are under way at once (or five seconds passed);
    // from then on none is held.
    std::size_t gate = 0;
    // When set, a request without this Authorization header is answered 401, Basic asked for.
    std::string authorization;
    // One connection at a time, closed after its one answer, as an HTTP/1.0 server does.
    bool oneAtATime = false;
    // Every connection kept, but one request answered at a time, as a server that locks its
    // storage for each does.
    bool serial = false;
    // Requests are read and never answered.
    bool silent = false;
  };

  explicit ThreadedHttp(Options options) : o_(std::move(options)) {
    listener_ = ListenOnLoopback(port_);
    acceptor_ = std::thread([this] { Accept(); });
  }

  ~ThreadedHttp() {
    stopping_ = true;
    cv_.notify_all();
    acceptor_.join();
    {
      std::lock_guard lock(m_);
      for (int fd : open_) shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& t : connections_) t.join();
    close(listener_);
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::size_t maxUnderWay() const { return maxUnderWay_; }
  std::size_t connections() const { return accepted_; }
  std::size_t requests() const { return requests_; }
  std::vector<std::string> authorizations() const {
    std::lock_guard lock(m_);
    return authorizations_;
  }

 private:
  void Accept() {
    while (!stopping_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      ++accepted_;
      std::unique_lock lock(m_);
      open_.push_back(fd);
      if (!o_.oneAtATime) {
        connections_.emplace_back([this, fd] { Serve(fd); });
        continue;
      }
      lock.unlock();
      Serve(fd);  // the next connection waits in the queue
    }
  }

  // Reads requests from `fd` and answers each, until the client closes or the server stops.
  void Serve(int fd) {
    std::string in;
    while (!stopping_) {
      const std::size_t end = in.find("\r\n\r\n");
      if (end == std::string::npos) {
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        in.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      const std::string head = in.substr(0, end + 2);
      const std::size_t length = std::stoul(Header(head, "content-length", "0"));
      while (in.size() < end + 4 + length && !stopping_) {
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return Close(fd);
        in.append(buffer, static_cast<std::size_t>(n));
      }
      in.erase(0, end + 4 + length);
      if (!Answer(fd, head)) break;
      if (o_.oneAtATime) break;
    }
    Close(fd);
  }

  bool Answer(int fd, const std::string& head) {
    std::unique_lock one(serial_, std::defer_lock);
    if (o_.serial) one.lock();
    const std::size_t space = head.find(' ');
    const std::string path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
    const std::string authorization = Header(head, "authorization", "");
    std::unique_lock lock(m_);
    ++requests_;
    authorizations_.push_back(authorization);
    maxUnderWay_ = std::max(maxUnderWay_.load(), ++underWay_);
    if (underWay_ >= o_.gate) open_gate_ = true;
    cv_.notify_all();
    cv_.wait_for(lock, std::chrono::seconds(5), [&] { return open_gate_ || stopping_; });
    if (o_.silent) cv_.wait(lock, [&] { return stopping_.load(); });
    lock.unlock();
    const bool refused = !o_.authorization.empty() && authorization != o_.authorization;
    const std::string body = refused ? std::string() : path;
    std::string out = refused ? "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"t\"\r\n"
                              : "HTTP/1.1 200 OK\r\n";
    if (o_.oneAtATime) out += "Connection: close\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    lock.lock();
    --underWay_;
    lock.unlock();
    return send(fd, out.data(), out.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(out.size());
  }

  void Close(int fd) {
    std::lock_guard lock(m_);
    open_.erase(std::remove(open_.begin(), open_.end(), fd), open_.end());
    close(fd);
  }

  // The value of header `name` (lower case) in `head`, or `otherwise`.
  static std::string Header(const std::string& head, const std::string& name, const std::string& otherwise) {
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t at = lower.find("\r\n" + name + ":");
    if (at == std::string::npos) return otherwise;
    const std::size_t from = head.find_first_not_of(' ', at + name.size() + 3);
    return head.substr(from, head.find("\r\n", from) - from);
  }

  Options o_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  mutable std::mutex m_;
  std::mutex serial_;
  std::condition_variable cv_;
  std::vector<std::thread> connections_;
  std::vector<int> open_;
  std::vector<std::string> authorizations_;
  std::size_t underWay_ = 0;
  bool open_gate_ = false;
  std::atomic<std::size_t> maxUnderWay_{0}, accepted_{0}, requests_{0};
};

}  // namespace tolvane::testing
