#pragma once
// An HTTP server on 127.0.0.1 for the tests of the real transport and of the commands that
// use it: a thread takes one connection after another, reads one request from each and
// writes the bytes that the handler gives for it (an answer, part of one, or nothing), then
// closes the connection.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

namespace tolvane::testing {

struct HttpExchange {
  std::string method, path, head, body;  // head: the request's header lines
};

// A whole answer with the body's length, for a handler to give.
inline std::string HttpAnswer(int status, const std::string& body, const std::string& more = {}) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/xml; charset=utf-8\r\n" + more +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// A socket listening on a free port of 127.0.0.1, and the port.
inline int ListenOnLoopback(int& port) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener, 8);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return listener;
}

// A port on 127.0.0.1 that takes connections and never answers on them.
class SilentPort {
 public:
  SilentPort() {
    listener_ = ListenOnLoopback(port_);
  }
  ~SilentPort() { close(listener_); }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;
  std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  int listener_ = -1;
  int port_ = 0;
};

class LoopbackHttp {
 public:
  using Handler = std::function<std::string(const HttpExchange&)>;

  explicit LoopbackHttp(Handler handler) : handler_(std::move(handler)) {
    listener_ = ListenOnLoopback(port_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackHttp() {
    shutdown(listener_, SHUT_RDWR);  // ends the accept under way
    thread_.join();
    close(listener_);
  }
  LoopbackHttp(const LoopbackHttp&) = delete;
  LoopbackHttp& operator=(const LoopbackHttp&) = delete;

  // "127.0.0.1:PORT", and the address of `path` on it.
  std::string hostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string Url(const std::string& path = "/") const { return "http://" + hostPort() + path; }

 private:
  void Serve() {
    for (;;) {
      const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) return;
      HttpExchange request;
      if (Read(connection, request)) {
        const std::string answer = handler_(request);
        for (std::size_t at = 0; at < answer.size();) {
          const ssize_t n = send(connection, answer.data() + at, answer.size() - at, MSG_NOSIGNAL);
          if (n <= 0) break;
          at += static_cast<std::size_t>(n);
        }
      }
      close(connection);
    }
  }
  static bool Read(int connection, HttpExchange& request) {
    std::string bytes;
    char buf[4096];
    std::size_t end;
    while ((end = bytes.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = recv(connection, buf, sizeof buf, 0);
      if (n <= 0) return false;
      bytes.append(buf, static_cast<std::size_t>(n));
    }
    request.head = bytes.substr(0, end);
    const std::size_t blank = request.head.find(' ');
    request.method = request.head.substr(0, blank);
    request.path = request.head.substr(blank + 1, request.head.find(' ', blank + 1) - blank - 1);
    std::size_t length = 0;
    for (const char* name : {"\r\nContent-Length: ", "\r\ncontent-length: "})
      if (const std::size_t at = request.head.find(name); at != std::string::npos)
        length = std::stoul(request.head.substr(at + std::char_traits<char>::length(name)));
    request.body = bytes.substr(end + 4);
    while (request.body.size() < length) {
      const ssize_t n = recv(connection, buf, sizeof buf, 0);
      if (n <= 0) return false;
      request.body.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace tolvane::testing
