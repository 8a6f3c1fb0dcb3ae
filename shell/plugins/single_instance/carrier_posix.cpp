// Linux: an exclusive lock on identifier + "-sim" decides who runs first; the running instance
// listens on the socket identifier + "-siw", both in the user's private runtime folder.
#include "shell/plugins/single_instance/carrier.h"

#include "shell/plugins/single_instance/runtime_folder.h"
#include "shell/plugins/single_instance/socket_io.h"
#include "shell/plugins/single_instance/socket_listener.h"
#include "shell/plugins/single_instance/socket_sender.h"

namespace shell::single_instance {
namespace {

class SocketInstance final : public RunningInstance {
 public:
  SocketInstance(UniqueFd lock, std::unique_ptr<SocketListener> listener)
      : lock_(std::move(lock)), listener_(std::move(listener)) {}

 private:
  UniqueFd lock_;  // released last: the socket file is gone before another launch can be first
  std::unique_ptr<SocketListener> listener_;
};

}  // namespace

std::expected<Claim, Error> claim_instance(const InstanceNames& names, PostToMain post,
                                           HandoverHandler handler) {
  // A folder that is not private, or a lock that cannot be taken, cannot coordinate launches
  // safely: this launch then runs as the first, like one whose mutex could not be created.
  const auto folder = private_runtime_folder();
  if (!folder) return Claim{};
  // A folder too deep for a socket address could take the lock but never be reached.
  if (!unix_address(*folder / names.window_title)) return Claim{};
  auto lock = try_lock_exclusive(*folder / names.mutex);
  if (!lock) return Claim{};
  if (!lock->has_value()) return Claim{Role::Later, nullptr};

  auto listener =
      SocketListener::start(*folder / names.window_title, std::move(post), std::move(handler));
  if (!listener) return std::unexpected(listener.error());
  return Claim{Role::First,
               std::make_unique<SocketInstance>(std::move(**lock), std::move(*listener))};
}

HandoverOutcome hand_over(const InstanceNames& names, std::string_view data) {
  const auto folder = private_runtime_folder();
  if (!folder) return HandoverOutcome::NotFound;
  return send_framed(*folder / names.window_title, HANDOVER_MESSAGE, data);
}

}  // namespace shell::single_instance
