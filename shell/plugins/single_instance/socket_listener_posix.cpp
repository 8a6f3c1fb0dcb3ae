#include "shell/plugins/single_instance/socket_listener.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "shell/plugins/single_instance/socket_io.h"

namespace shell::single_instance {

// What the listener thread and the tasks it posts to the main thread share.
struct SocketListener::Shared {
  PostToMain post;
  HandoverHandler handler;
  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  std::uint64_t handled = 0;  // hand-overs whose handler has returned (or was skipped)
};

namespace {

Error socket_error(const std::string& what, const std::filesystem::path& path) {
  return Error(what + " " + path.string() + ": " + std::strerror(errno));
}

bool peer_is_own_user(int peer) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::geteuid();
}

}  // namespace

std::expected<std::unique_ptr<SocketListener>, Error> SocketListener::start(
    const std::filesystem::path& socket_path, PostToMain post, HandoverHandler handler) {
  const auto address = unix_address(socket_path);
  if (!address) return std::unexpected(address.error());
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket) return std::unexpected(socket_error("cannot make a socket for", socket_path));
  ::unlink(socket_path.c_str());
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    return std::unexpected(socket_error("cannot bind", socket_path));
  }
  if (::listen(socket.get(), 16) != 0) {
    ::unlink(socket_path.c_str());
    return std::unexpected(socket_error("cannot listen on", socket_path));
  }
  UniqueFd stop_event(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!stop_event) {
    ::unlink(socket_path.c_str());
    return std::unexpected(socket_error("cannot make a stop event for", socket_path));
  }
  auto shared = std::make_shared<Shared>();
  shared->post = std::move(post);
  shared->handler = std::move(handler);
  return std::unique_ptr<SocketListener>(
      new SocketListener(socket_path, std::move(socket), std::move(stop_event), std::move(shared)));
}

SocketListener::SocketListener(std::filesystem::path socket_path, UniqueFd socket,
                               UniqueFd stop_event, std::shared_ptr<Shared> shared)
    : socket_path_(std::move(socket_path)),
      socket_(std::move(socket)),
      stop_event_(std::move(stop_event)),
      shared_(std::move(shared)),
      thread_([this] { serve(); }) {}

SocketListener::~SocketListener() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
  }
  shared_->changed.notify_all();
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(stop_event_.get(), &one, sizeof one);
  thread_.join();
  ::unlink(socket_path_.c_str());
}

void SocketListener::serve() {
  while (true) {
    pollfd fds[2] = {{socket_.get(), POLLIN, 0}, {stop_event_.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    UniqueFd peer(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (peer) serve_peer(peer.get());
  }
}

void SocketListener::serve_peer(int peer) {
  if (!peer_is_own_user(peer)) return;
  const Deadline deadline = std::chrono::steady_clock::now() + SEND_TIMEOUT;

  std::array<unsigned char, FRAME_HEADER_SIZE> header_bytes{};
  if (read_exact(peer, reinterpret_cast<char*>(header_bytes.data()), header_bytes.size(), deadline,
                 stop_event_.get()) != IoResult::Done) {
    return;
  }
  const FrameHeader header = decode_frame_header(header_bytes);
  if (header.data_length > MAX_FRAME_DATA) return;
  std::string data(header.data_length, '\0');
  if (read_exact(peer, data.data(), data.size(), deadline, stop_event_.get()) != IoResult::Done) {
    return;
  }

  if (std::optional<Handover> handover = decode_handover(header.message_id, data)) {
    std::uint64_t ticket = 0;
    {
      std::lock_guard lock(shared_->mutex);
      ticket = shared_->handled + 1;
    }
    shared_->post([shared = shared_, handover = std::move(*handover), ticket]() mutable {
      bool run = false;
      {
        std::lock_guard lock(shared->mutex);
        run = !shared->stopping;
      }
      if (run) shared->handler(std::move(handover));
      {
        std::lock_guard lock(shared->mutex);
        shared->handled = ticket;
      }
      shared->changed.notify_all();
    });
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait(lock, [&] { return shared_->stopping || shared_->handled >= ticket; });
    if (shared_->stopping) return;
  }
  write_all(peer, std::string_view(&FRAME_ANSWER, 1), deadline, stop_event_.get());
}

}  // namespace shell::single_instance
