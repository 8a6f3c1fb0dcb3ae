#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace backend_test {

namespace {

// Only 200 and 302 get their own phrase; any other status, such as 500, goes out with "Not Found".
const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    default:
      return "Not Found";
  }
}

// Loops because `send` may write only part of the data. `MSG_NOSIGNAL` turns a closed peer into an
// error instead of a SIGPIPE that would end the test process. On any error the rest is dropped
// silently.
void send_all(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

LoopbackServer::LoopbackServer() {
  listener_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  socklen_t length = sizeof address;
  // If `socket` failed, the `!listener_` check short-circuits, so `bind` is never called on an
  // invalid descriptor.
  if (!listener_ || ::bind(listener_.get(), generic, sizeof address) != 0 ||
      ::listen(listener_.get(), 16) != 0 || ::getsockname(listener_.get(), generic, &length) != 0)
    throw std::runtime_error("cannot listen on 127.0.0.1");
  port_ = ntohs(address.sin_port);
  // Started last, after `port_` and the listener are set, so the thread never sees a half-built
  // server.
  thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
  // The destructor can wait up to one 50 ms poll period, or longer while `answer` is waiting on a
  // client (up to 2 s per read).
  stopping_ = true;
  thread_.join();
}

void LoopbackServer::route(const std::string& path, HttpResponse response) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(response);
}

std::string LoopbackServer::origin() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> LoopbackServer::requested_paths() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool LoopbackServer::was_requested(const std::string& path) const {
  auto paths = requested_paths();
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

void LoopbackServer::serve() {
  while (!stopping_) {
    pollfd waiting{listener_.get(), POLLIN, 0};
    // The 50 ms timeout is what lets the loop notice `stopping_` even when no client connects.
    if (::poll(&waiting, 1, 50) <= 0) continue;
    int client = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    answer(client);
    ::close(client);
  }
}

void LoopbackServer::answer(int client) {
  std::string request;
  char buffer[4096];
  // Reads only up to the blank line after the headers; any request body is ignored. Two seconds of
  // silence or a closed connection abandons the client without a response.
  while (request.find("\r\n\r\n") == std::string::npos) {
    pollfd readable{client, POLLIN, 0};
    if (::poll(&readable, 1, 2000) <= 0) return;
    ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  // "GET /path HTTP/1.1"
  const std::size_t path_start = request.find(' ') + 1;
  const std::string path = request.substr(path_start, request.find(' ', path_start) - path_start);
  HttpResponse response{404, "text/plain", "not found", "", {}};
  {
    std::lock_guard lock(mutex_);
    // The path is logged with its query string and before the route lookup, so requests with no
    // route are recorded too.
    requests_.push_back(path);
    // Routes match without the query: "/frame?x=1" is looked up as "/frame".
    std::string route_path = path.substr(0, path.find('?'));
    if (auto found = routes_.find(route_path); found != routes_.end()) response = found->second;
  }
  // `Connection: close` matches the caller closing the socket after one answer. `no-store` asks
  // clients not to cache, so repeated loads of a path should reach the server again.
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) +
                     "\r\nContent-Type: " + response.content_type +
                     "\r\nContent-Length: " + std::to_string(response.body.size()) +
                     "\r\nCache-Control: no-store\r\nConnection: close\r\n";
  if (!response.location.empty()) head += "Location: " + response.location + "\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  // The body is sent even for redirects, where `redirect` leaves it empty.
  send_all(client, head + "\r\n" + response.body);
}

}  // namespace backend_test
