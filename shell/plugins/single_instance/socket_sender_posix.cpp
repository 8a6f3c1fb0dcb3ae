/*
 * Sends a hand-over message over a Unix socket. send_framed builds the address (a path that yields
 * none counts as not found) and retries connect_once until a listener accepts. It then writes one
 * encoded frame and waits for a one-byte answer, both under a single deadline.
 */
#include "shell/plugins/single_instance/socket_sender.h"

#include <sys/socket.h>

#include <thread>

#include "shell/platform/posix_handles.h"
#include "shell/plugins/single_instance/socket_io.h"

namespace shell::single_instance {
namespace {

// One connection attempt; an empty descriptor when nobody listens (yet), or its backlog is full.
UniqueFd connect_once(const sockaddr_un& address) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return fd;
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    fd.reset();
  }
  return fd;
}

}  // namespace

HandoverOutcome send_framed(const std::filesystem::path& socket_path, std::uint32_t message_id,
                            std::string_view data) {
  const auto address = unix_address(socket_path);
  if (!address) return HandoverOutcome::NotFound;
  UniqueFd peer;
  // The first attempt runs at once and only later ones sleep first, so at most LOOKUP_ATTEMPTS - 1
  // intervals are waited.
  for (int attempt = 0; attempt < LOOKUP_ATTEMPTS; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(LOOKUP_INTERVAL);
    peer = connect_once(*address);
    if (peer) break;
  }
  if (!peer) return HandoverOutcome::NotFound;

  // The deadline is fixed once, so time spent writing is taken from the time left to read the
  // answer.
  const Deadline deadline = std::chrono::steady_clock::now() + SEND_TIMEOUT;
  char answer = 0;
  if (write_all(peer.get(), encode_frame(message_id, data), deadline) != IoResult::Done ||
      read_exact(peer.get(), &answer, 1, deadline) != IoResult::Done) {
    return HandoverOutcome::NoAnswer;
  }
  return HandoverOutcome::Answered;
}

}  // namespace shell::single_instance
