/*
 * Builds the "event" facility, whose four page commands first check an event name and then hand
 * off to the app. listen and unlisten add and remove a page listener through the app's page
 * events, using the calling window's label or an id. emit and emit_to forward the payload through
 * the app, emit_to with a target text as well. Each handler stops at the first bad argument and
 * returns that argument's error.
 */
#include "shell/core/args.h"
#include "shell/core/command_facility.h"
#include "shell/core/core_facilities.h"
#include "shell/runtime/events.h"

namespace shell {
namespace {

// text_arg's error is passed on unchanged; a name that is_valid_event_name refuses is rejected
// here, so no handler reaches the app with such a name.
std::expected<std::string, Error> event_name_arg(const nlohmann::json& args) {
  auto name = text_arg(args, "event");
  if (!name) return name;
  if (!is_valid_event_name(*name))
    return std::unexpected(
        Error("invalid event name `" + *name + "`: use letters, digits and - / : _ only"));
  return name;
}

// A missing payload becomes JSON null; a payload that is present, even an explicit null, is copied
// as it stands.
nlohmann::json payload_arg(const nlohmann::json& args) {
  auto found = args.find("payload");
  return found == args.end() ? nlohmann::json() : *found;
}

// Turns a void outcome into a command result: the error as it is, or null on success.
CommandResult done(const std::expected<void, Error>& outcome) {
  if (!outcome) return std::unexpected(outcome.error());
  return nlohmann::json();
}

}  // namespace

std::unique_ptr<Facility> make_event_facility() {
  CommandHandlers handlers;
  handlers["listen"] = [](const AppHandle& app, const Invocation& call) -> CommandResult {
    auto event = event_name_arg(call.args);
    if (!event) return std::unexpected(event.error());
    // The listener is tied to the window that sent the call, and listen's result is the command's
    // answer.
    return app.page_events().listen(call.window_label, *event);
  };
  handlers["unlisten"] = [](const AppHandle& app, const Invocation& call) -> CommandResult {
    auto event = event_name_arg(call.args);
    if (!event) return std::unexpected(event.error());
    auto id = id_arg(call.args, "eventId");
    if (!id) return std::unexpected(id.error());
    // unlisten reports no outcome, so the command succeeds whenever both arguments are valid.
    app.page_events().unlisten(*event, *id);
    return nlohmann::json();
  };
  handlers["emit"] = [](const AppHandle& app, const Invocation& call) -> CommandResult {
    auto event = event_name_arg(call.args);
    if (!event) return std::unexpected(event.error());
    return done(app.emit(*event, payload_arg(call.args)));
  };
  handlers["emit_to"] = [](const AppHandle& app, const Invocation& call) -> CommandResult {
    auto event = event_name_arg(call.args);
    if (!event) return std::unexpected(event.error());
    auto target = text_arg(call.args, "target");
    if (!target) return std::unexpected(target.error());
    return done(app.emit_to(*target, *event, payload_arg(call.args)));
  };
  return std::make_unique<CommandFacility>("event", std::move(handlers));
}

}  // namespace shell
