// The deep-link facility ("deep-link"): links of the program's own URL schemes. It registers the
// configured schemes, accepts a link from the command line (at start-up and from later launches),
// keeps it as the current link and tells pages with the event "deep-link://new-url".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/platform/error.h"
#include "shell/platform/main_thread_checker.h"
#include "shell/runtime/app_handle.h"
#include "shell/runtime/facility.h"

namespace shell::deep_link {

inline constexpr std::string_view kFacilityName = "deep-link";
inline constexpr std::string_view kNewUrlEvent = "deep-link://new-url";

// The desktop schemes from the facility's configuration: {"desktop": protocol or [protocol...]}
// where a protocol is {"schemes": [text...]}. No configuration: no schemes.
std::expected<std::vector<std::string>, Error> configured_schemes(const nlohmann::json& config);

// The link in a command line: exactly the program path and one argument that parses as a URL
// whose scheme is one of `schemes`; its serialization, or nothing.
std::optional<std::string> link_from_arguments(const std::vector<std::string>& arguments,
                                               const std::vector<std::string>& schemes);

// Main-thread-only: links from later launches reach it through a task posted to the event loop.
class DeepLinkFacility : public Facility {
 public:
  using ArgumentSource = std::function<std::vector<std::string>()>;

  // `arguments` gives the process's arguments at set-up (the program path first).
  explicit DeepLinkFacility(ArgumentSource arguments);

  std::string_view name() const override { return kFacilityName; }
  std::expected<void, Error> setup(const AppHandle& app, const nlohmann::json& config) override;
  std::optional<CommandResult> invoke(const AppHandle& app, const Invocation& call) override;

  // A later launch's arguments: an accepted link replaces the current one and is emitted (emit
  // errors are dropped); any other list changes nothing.
  void handle_cli_arguments(const AppHandle& app, const std::vector<std::string>& arguments);

  // Registers every configured scheme for the current user; stops at the first failure.
  std::expected<void, Error> register_all_schemes(const AppHandle& app) const;

  // The current links (one at most), or nothing before a link arrived.
  std::optional<std::vector<std::string>> current() const;
  std::vector<std::string> schemes() const;

 private:
  bool accept(const AppHandle& app, const std::vector<std::string>& arguments);

  ArgumentSource arguments_;
  MainThreadChecker main_thread_{"the deep-link facility"};
  std::vector<std::string> schemes_;
  std::optional<std::vector<std::string>> current_;
};

// The facility as the program registers it: reading the real process arguments.
std::unique_ptr<DeepLinkFacility> make_facility();

// The running deep-link facility of `app`, or nullptr.
DeepLinkFacility* find(const AppHandle& app);

}  // namespace shell::deep_link
