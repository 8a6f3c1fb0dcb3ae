#include "shell/plugins/single_instance/socket_listener.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "shell/plugins/single_instance/socket_io.h"

namespace shell::single_instance {

// What the listener thread and the tasks it posts to the main thread share.
struct SocketListener::Shared {
  PostToMain post;
  HandoverHandler handler;
  UniqueFd wake;  // an event: the listener stops, or a handler has returned
  // Set by the owner on the main thread; read there by the posted tasks and by the listener thread.
  std::atomic<bool> stopping = false;

  void signal() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake.get(), &one, sizeof one);
  }
};

namespace {

using Clock = std::chrono::steady_clock;

Error socket_error(const std::string& what, const std::filesystem::path& path) {
  return Error(what + " " + path.string() + ": " + std::strerror(errno));
}

bool peer_is_own_user(int peer) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::geteuid();
}

// One connected later launch: it sends its frame, then waits for the answer.
struct Peer {
  UniqueFd fd;
  Deadline deadline;
  std::array<unsigned char, FRAME_HEADER_SIZE> header{};
  std::size_t header_received = 0;
  std::uint32_t data_length = 0;
  std::string data;
  // Set once the hand-over was posted; true once its handler has returned.
  std::shared_ptr<std::atomic<bool>> handled;

  bool receiving() const { return handled == nullptr; }
};

enum class Receive { More, Complete, Drop };

// Takes what the peer has sent so far; the data grows only as it arrives.
Receive receive_frame(Peer& peer) {
  std::array<char, 65536> buffer;
  while (true) {
    if (peer.header_received == FRAME_HEADER_SIZE && peer.data.size() == peer.data_length)
      return Receive::Complete;
    char* target = buffer.data();
    std::size_t wanted = peer.data_length - peer.data.size();
    if (peer.header_received < FRAME_HEADER_SIZE) {
      target = reinterpret_cast<char*>(peer.header.data()) + peer.header_received;
      wanted = FRAME_HEADER_SIZE - peer.header_received;
    }
    const ssize_t got = ::recv(peer.fd.get(), target, std::min(wanted, buffer.size()), 0);
    if (got == 0) return Receive::Drop;  // closed before the frame was complete
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK ? Receive::More : Receive::Drop;
    }
    if (peer.header_received < FRAME_HEADER_SIZE) {
      peer.header_received += static_cast<std::size_t>(got);
      if (peer.header_received < FRAME_HEADER_SIZE) continue;
      peer.data_length = decode_frame_header(peer.header).data_length;
      if (peer.data_length > MAX_FRAME_DATA) return Receive::Drop;
    } else {
      peer.data.append(buffer.data(), static_cast<std::size_t>(got));
    }
  }
}

// The answer is one byte into an empty send buffer: it goes at once or the peer is gone.
void answer(const Peer& peer) {
  [[maybe_unused]] const ssize_t sent =
      ::send(peer.fd.get(), &FRAME_ANSWER, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

int poll_timeout(const std::vector<Peer>& peers) {
  if (peers.empty()) return -1;
  Deadline first = peers.front().deadline;
  for (const Peer& peer : peers) first = std::min(first, peer.deadline);
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(first - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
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
  if (::listen(socket.get(), SOMAXCONN) != 0) {
    ::unlink(socket_path.c_str());
    return std::unexpected(socket_error("cannot listen on", socket_path));
  }
  auto shared = std::make_shared<Shared>();
  shared->wake.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!shared->wake) {
    ::unlink(socket_path.c_str());
    return std::unexpected(socket_error("cannot make a wake-up event for", socket_path));
  }
  shared->post = std::move(post);
  shared->handler = std::move(handler);
  return std::unique_ptr<SocketListener>(
      new SocketListener(socket_path, std::move(socket), std::move(shared)));
}

SocketListener::SocketListener(std::filesystem::path socket_path, UniqueFd socket,
                               std::shared_ptr<Shared> shared)
    : socket_path_(std::move(socket_path)),
      socket_(std::move(socket)),
      shared_(std::move(shared)),
      thread_([this] { serve(); }) {}

SocketListener::~SocketListener() {
  shared_->stopping.store(true);
  shared_->signal();
  thread_.join();
  ::unlink(socket_path_.c_str());
}

void SocketListener::serve() {
  std::vector<Peer> peers;  // in the order they connected
  std::vector<pollfd> fds;
  while (true) {
    const Deadline now = Clock::now();
    std::erase_if(peers, [&](const Peer& peer) { return peer.deadline <= now; });

    fds.assign({{socket_.get(), POLLIN, 0}, {shared_->wake.get(), POLLIN, 0}});
    for (const Peer& peer : peers)
      fds.push_back({peer.fd.get(), static_cast<short>(peer.receiving() ? POLLIN : 0), 0});
    if (::poll(fds.data(), fds.size(), poll_timeout(peers)) < 0) {
      if (errno == EINTR) continue;
      return;
    }

    if (fds[1].revents != 0) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t got = ::read(shared_->wake.get(), &count, sizeof count);
      if (shared_->stopping.load()) return;
    }

    // A peer that is done gets its descriptor closed and leaves the list below.
    for (std::size_t i = 0; i < peers.size(); ++i) {
      Peer& peer = peers[i];
      const short events = fds[i + 2].revents;
      if (!peer.receiving()) {
        if (peer.handled->load()) {
          answer(peer);
          peer.fd.reset();
        } else if ((events & (POLLHUP | POLLERR)) != 0) {
          peer.fd.reset();  // the later launch gave up; its handler still runs
        }
        continue;
      }
      if (events == 0) continue;
      const Receive step = receive_frame(peer);
      if (step == Receive::More) continue;
      if (step == Receive::Drop) {
        peer.fd.reset();
        continue;
      }
      std::optional<Handover> handover =
          decode_handover(decode_frame_header(peer.header).message_id, peer.data);
      if (!handover) {
        answer(peer);  // another message identifier: nothing to do
        peer.fd.reset();
        continue;
      }
      peer.handled = std::make_shared<std::atomic<bool>>(false);
      peer.deadline = Clock::now() + SEND_TIMEOUT;
      peer.data = std::string();
      shared_->post(
          [shared = shared_, handover = std::move(*handover), handled = peer.handled]() mutable {
            if (!shared->stopping.load()) shared->handler(std::move(handover));
            handled->store(true);
            shared->signal();
          });
    }
    std::erase_if(peers, [](const Peer& peer) { return !peer.fd; });

    if (fds[0].revents == 0) continue;
    while (true) {
      UniqueFd fd(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (!fd) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        break;
      }
      if (!peer_is_own_user(fd.get())) continue;
      if (peers.size() >= MAX_PEERS) {
        // A real launch sends its frame as soon as it connects: the oldest peer still sending is
        // the one least likely to be one.
        auto oldest = std::find_if(peers.begin(), peers.end(),
                                   [](const Peer& peer) { return peer.receiving(); });
        if (oldest == peers.end()) continue;  // all are waiting for their handlers
        peers.erase(oldest);
      }
      Peer peer;
      peer.fd = std::move(fd);
      peer.deadline = Clock::now() + FRAME_RECEIVE_TIMEOUT;
      peers.push_back(std::move(peer));
    }
  }
}

}  // namespace shell::single_instance
