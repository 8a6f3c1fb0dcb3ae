/*
 * Implements reads and writes bounded by a deadline and a stop descriptor. Each call retries the
 * socket operation, and when it would block, polls for readiness until the deadline passes or the
 * stop descriptor becomes readable. Also builds a socket address from a path.
 */
#include "shell/plugins/single_instance/socket_io.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace shell::single_instance {
namespace {

// Waits until `fd` is ready for `events`.
IoResult wait_ready(int fd, short events, Deadline deadline, int stop_fd) {
  while (true) {
    // Rounded up, so that 0.3 ms left polls for 1 ms instead of spinning with a zero time-out.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return IoResult::TimedOut;
    pollfd fds[2] = {{fd, events, 0}, {stop_fd, POLLIN, 0}};
    const int ready = ::poll(fds, stop_fd >= 0 ? 2 : 1,
                             static_cast<int>(std::min<long long>(left.count(), 60'000)));
    if (ready < 0 && errno != EINTR) return IoResult::Failed;
    if (ready <= 0) continue;
    // Stop is checked first, so it wins when both descriptors are ready.
    if (stop_fd >= 0 && fds[1].revents != 0) return IoResult::Stopped;
    if (fds[0].revents != 0) return IoResult::Done;
  }
}

}  // namespace

IoResult read_exact(int fd, char* buffer, std::size_t size, Deadline deadline, int stop_fd) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::recv(fd, buffer + done, size - done, 0);
    if (got > 0) {
      done += static_cast<std::size_t>(got);
      continue;
    }
    if (got == 0) return IoResult::Failed;  // the peer closed early
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return IoResult::Failed;
    if (const IoResult waited = wait_ready(fd, POLLIN, deadline, stop_fd);
        waited != IoResult::Done) {
      return waited;
    }
  }
  return IoResult::Done;
}

IoResult write_all(int fd, std::string_view data, Deadline deadline, int stop_fd) {
  std::size_t done = 0;
  while (done < data.size()) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE failure instead of a SIGPIPE.
    const ssize_t sent = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (sent > 0) {
      done += static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return IoResult::Failed;
    if (const IoResult waited = wait_ready(fd, POLLOUT, deadline, stop_fd);
        waited != IoResult::Done) {
      return waited;
    }
  }
  return IoResult::Done;
}

std::expected<sockaddr_un, Error> unix_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  // sun_path must also hold the terminating NUL, so on Linux, where it holds 108 bytes, the
  // longest path is 107 bytes.
  if (text.size() >= sizeof(address.sun_path)) {
    return std::unexpected(Error("socket path too long: " + text));
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

}  // namespace shell::single_instance
