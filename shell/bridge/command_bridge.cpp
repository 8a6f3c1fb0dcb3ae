#include "shell/bridge/command_bridge.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "shell/acl/capability_registry.h"
#include "shell/app_state.h"
#include "shell/bridge/command_name.h"
#include "shell/bridge/invoke_key.h"
#include "shell/facility.h"

extern const std::string_view shell_page_script_ipc;

namespace shell {
namespace {

constexpr std::string_view kKeyPlaceholder = "__SHELL_INVOKE_KEY__";

std::string reply_text(const nlohmann::json& id, const CommandResult& result) {
  nlohmann::json reply = nlohmann::json::object();
  reply["id"] = id;
  reply["ok"] = result.has_value();
  if (result)
    reply["value"] = *result;
  else
    reply["error"] = result.error();
  return reply.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// Names the calling page but never the expected key: the key is this run's secret.
void report_dropped_call(const PageMessage& message, std::string_view problem) {
  std::string line = "shell: dropped a page command from `" + message.page_address +
                     "` in window `" + message.window_label + "`: the invoke key was " +
                     std::string(problem) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

CommandResult dispatch(const AppHandle& app, const CommandName& name, std::string_view full_name,
                       const nlohmann::json& args, const PageMessage& message,
                       const MatchingGrants* grants) {
  if (!name.is_facility_command)
    return std::unexpected("Command " + std::string(full_name) + " not found");
  Facility* facility = app.facility(name.facility);
  if (facility == nullptr)
    return std::unexpected("plugin " + std::string(name.facility) + " not found");
  Invocation call{std::string(name.command), args,  message.window_label, message.webview_label,
                  message.page_address,      grants};
  try {
    std::optional<CommandResult> result = facility->invoke(app, call);
    if (!result) return std::unexpected("Command " + std::string(name.command) + " not found");
    return std::move(*result);
  } catch (const std::exception& error) {
    // A handler's fault answers this one call; it never takes the event loop down.
    return std::unexpected(std::string(error.what()));
  }
}

}  // namespace

std::string bridge_page_script(std::string_view invoke_key) {
  std::string script(shell_page_script_ipc);
  if (auto at = script.find(kKeyPlaceholder); at != std::string::npos)
    script.replace(at, kKeyPlaceholder.size(), invoke_key);
  return script;
}

void handle_page_message(const AppHandle& app, PageMessage message, PageReply reply) {
  AppState& state = app.state();
  CapabilityRegistry& registry = app.capabilities();
  const std::shared_ptr<const PageKind> page_kind =
      state.page_kinds.classify(registry, message.webview_label, message.page_address);
  const PageKind& page = *page_kind;

  nlohmann::json body = nlohmann::json::parse(message.body, nullptr, false);
  auto key = body.is_object() ? body.find("key") : body.end();
  if (!body.is_object() || key == body.end() || !key->is_string()) {
    report_dropped_call(message, "missing");
    return;
  }
  if (!invoke_keys_equal(state.invoke_key, key->get_ref<const std::string&>())) {
    report_dropped_call(message, "wrong");
    return;
  }

  nlohmann::json id = body.contains("id") ? body["id"] : nlohmann::json();
  auto command = body.find("cmd");
  if (command == body.end() || !command->is_string()) {
    reply(reply_text(id, std::unexpected("the command name is missing")));
    return;
  }
  const std::string& full_name = command->get_ref<const std::string&>();
  std::optional<MatchingGrants> grants =
      registry.resolve(full_name, message.webview_label, message.window_label, page);
  CommandName name = split_command_name(full_name);
  bool exempt = (!name.is_facility_command && page.is_local() && !registry.has_app_manifest()) ||
                full_name == kFetchChannelDataCommand;
  if (!exempt && !grants) {
    reply(reply_text(id, std::unexpected("Command " + full_name + " not allowed by ACL")));
    return;
  }
  // Arguments are looked at only once the call is admitted, so a refused call always gets the
  // same answer whatever it carries.
  nlohmann::json args = body.contains("args") ? body["args"] : nlohmann::json::object();
  if (args.is_null()) args = nlohmann::json::object();
  if (!args.is_object()) {
    reply(reply_text(id, std::unexpected("the arguments of " + full_name + " are not an object")));
    return;
  }
  CommandResult result = dispatch(app, name, full_name, args, message, grants ? &*grants : nullptr);
  reply(reply_text(id, result));
}

}  // namespace shell
