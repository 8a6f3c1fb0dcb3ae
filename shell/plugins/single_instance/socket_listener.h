// The running instance's end of the Linux hand-over: a Unix socket served by a thread of its own.
// Many peers are served at once, each only for a short while, so that a peer that connects and
// sends nothing (or sends slowly) delays no real launch. Each message is checked (same user,
// bounded size, the whole frame within FRAME_RECEIVE_TIMEOUT), decoded, handed to the main
// thread, and answered once the handler there has returned.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <thread>

#include "shell/platform/error.h"
#include "shell/platform/posix_handles.h"
#include "shell/plugins/single_instance/carrier.h"

namespace shell::single_instance {

// A later launch writes its frame right after connecting; a peer that has not sent all of it by
// then is dropped.
inline constexpr std::chrono::milliseconds FRAME_RECEIVE_TIMEOUT{2'000};
// Peers served at once; when one more connects, the oldest one still sending is dropped.
inline constexpr std::size_t MAX_PEERS = 64;

class SocketListener {
 public:
  // Binds `socket_path`, replacing a file left there by an instance that ended without removing
  // it (the caller holds the lock that makes it the only listener), and starts serving.
  static std::expected<std::unique_ptr<SocketListener>, Error> start(
      const std::filesystem::path& socket_path, PostToMain post, HandoverHandler handler);

  // Stops serving (a handler that has not started yet is skipped) and removes the socket file.
  ~SocketListener();
  SocketListener(const SocketListener&) = delete;
  SocketListener& operator=(const SocketListener&) = delete;

 private:
  struct Shared;  // what the listening thread shares with the tasks it posts
  SocketListener(std::filesystem::path socket_path, UniqueFd socket,
                 std::shared_ptr<Shared> shared);
  void serve();

  std::filesystem::path socket_path_;
  UniqueFd socket_;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace shell::single_instance
