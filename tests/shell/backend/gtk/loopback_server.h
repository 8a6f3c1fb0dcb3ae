// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port, serving fixed responses by path
// and recording every request it receives. Runs on its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/platform/posix_handles.h"

namespace backend_test {

struct HttpResponse {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
  std::string location;                                      // for redirects
  std::vector<std::pair<std::string, std::string>> headers;  // any further header lines
};

inline HttpResponse html(std::string body) {
  return {200, "text/html; charset=utf-8", std::move(body), "", {}};
}
inline HttpResponse redirect(std::string location) {
  return {302, "text/plain", "", std::move(location), {}};
}

class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Set the routes before the first request that needs them.
  void route(const std::string& path, HttpResponse response);

  std::uint16_t port() const { return port_; }
  std::string origin() const;  // "http://127.0.0.1:<port>"
  std::string url(const std::string& path) const { return origin() + path; }
  // Paths requested so far, in order (query strings included).
  std::vector<std::string> requested_paths() const;
  bool was_requested(const std::string& path) const;

 private:
  void serve();
  void answer(int client);

  shell::UniqueFd listener_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, HttpResponse> routes_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace backend_test
