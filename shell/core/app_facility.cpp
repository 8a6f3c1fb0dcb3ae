#include <pellary_version.h>

#include "shell/core/command_facility.h"
#include "shell/core/core_facilities.h"
#include "shell/runtime/context.h"

namespace shell {
namespace {

// The version of this shell itself, which pages may ask for beside the application's.
constexpr std::string_view kShellVersion = PELLARY_VERSION_TEXT;

std::string semver_text(const web::SemVer& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.patch);
}

}  // namespace

std::unique_ptr<Facility> make_app_facility() {
  CommandHandlers handlers;
  handlers["version"] = [](const AppHandle& app, const Invocation&) -> CommandResult {
    const AppContext& context = app.context();
    return context.config.version ? *context.config.version : semver_text(context.info.version);
  };
  handlers["name"] = [](const AppHandle& app, const Invocation&) -> CommandResult {
    const AppContext& context = app.context();
    return context.config.product_name ? *context.config.product_name : context.info.name;
  };
  handlers["identifier"] = [](const AppHandle& app, const Invocation&) -> CommandResult {
    return app.context().config.identifier;
  };
  // The program runs unpackaged: no installer format to report.
  handlers["bundle_type"] = [](const AppHandle&, const Invocation&) -> CommandResult {
    return nlohmann::json();
  };
  handlers["shell_version"] = [](const AppHandle&, const Invocation&) -> CommandResult {
    return std::string(kShellVersion);
  };
  handlers["supports_multiple_windows"] = [](const AppHandle&, const Invocation&) -> CommandResult {
    return true;
  };
  // Application-level events (such as a mobile back button) do not occur on the desktop: a
  // listener is accepted and never called.
  handlers["register_listener"] = [](const AppHandle&, const Invocation&) -> CommandResult {
    return nlohmann::json();
  };
  handlers["remove_listener"] = [](const AppHandle&, const Invocation&) -> CommandResult {
    return nlohmann::json();
  };
  return std::make_unique<CommandFacility>("app", std::move(handlers));
}

}  // namespace shell
