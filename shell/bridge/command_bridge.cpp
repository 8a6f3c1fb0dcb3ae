/*
 * Checks one message a page posts and answers it through `reply`. `handle_page_message` first
 * scans the raw text with `outline_page_message`. A missing or wrong invoke key is only counted
 * and printed through `report_dropped_call`. A message with the right key goes through parsing
 * under size and depth limits, sender classification, the access check and argument checks, then
 * runs on `host.run` through `dispatch`. Every outcome after the key check becomes one JSON reply
 * built by `reply_text`. `bridge_page_script` puts the run's key into the page script that posts
 * these messages.
 */
#include "shell/bridge/command_bridge.h"

#include <cstdio>
#include <exception>
#include <expected>
#include <memory>
#include <optional>
#include <utility>

#include "shell/bridge/command_name.h"
#include "shell/bridge/committed_page.h"
#include "shell/bridge/invoke_key.h"
#include "shell/bridge/message_outline.h"

// The page script text; `bridge_page_script` copies it and puts the invoke key in place of
// `kKeyPlaceholder`.
extern const std::string_view shell_page_script_ipc;

namespace shell {
namespace {

constexpr std::string_view kKeyPlaceholder = "__SHELL_INVOKE_KEY__";

// Builds the reply object, for example id 7 with value "x" gives {"id":7,"ok":true,"value":"x"},
// and an error gives "ok":false with the error's display text.
std::string reply_text(const nlohmann::json& id, const CommandResult& result) {
  nlohmann::json reply = nlohmann::json::object();
  reply["id"] = id;
  reply["ok"] = result.has_value();
  if (result)
    reply["value"] = *result;
  else
    reply["error"] = result.error().display();
  // With ensure_ascii on, non-ASCII text is escaped. With the replace handler, invalid UTF-8 in a
  // handler's value is replaced instead of making `dump` throw.
  return reply.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

void report_dropped_call(CommandHost& host, const PageMessage& message, std::string_view problem) {
  // The report names the source address, else the committed page's address; it stays empty when
  // both are missing.
  std::string address = message.source;
  if (address.empty()) {
    if (auto page = host.committed_page(message)) address = page->address;
  }
  // `count` returns a line only on the 1st, 2nd, 4th, 8th... drop, so most drops print nothing.
  if (auto line = host.dropped_calls().count(address, message.window_label, problem)) {
    std::fputs(line->c_str(), stderr);
    std::fflush(stderr);
  }
}

// The call id to answer with: the message's top-level "id" when that is a number or a short
// string, else null. It is parsed from its own few bytes, never from the whole message.
nlohmann::json reply_id(const MessageOutline& outline) {
  // The cap bounds what is parsed here. For example, `7` or `"a"` is kept, while `true`, an array
  // or text that fails to parse (discarded) all become null.
  constexpr std::size_t kLongestId = 256;
  if (!outline.id || outline.id->size() > kLongestId) return nullptr;
  nlohmann::json id = nlohmann::json::parse(*outline.id, nullptr, false);
  return id.is_number() || id.is_string() ? id : nlohmann::json();
}

// Parses an admitted message within the size and depth limits.
std::expected<nlohmann::json, Error> parse_admitted(std::string_view text,
                                                    const MessageOutline& outline) {
  // Size is checked before depth, and both are checked before the full parse, so an oversized
  // message is never parsed.
  if (text.size() > kMaxPageMessageBytes)
    return std::unexpected(
        Error("the message is larger than " + std::to_string(kMaxPageMessageBytes) + " bytes"));
  if (outline.depth > kMaxPageMessageDepth)
    return std::unexpected(
        Error("the message nests deeper than " + std::to_string(kMaxPageMessageDepth) + " levels"));
  // With exceptions off, invalid JSON yields a discarded value instead of throwing.
  nlohmann::json body = nlohmann::json::parse(text, nullptr, false);
  if (body.is_discarded()) return std::unexpected(Error("the message is not valid JSON"));
  return body;
}

CommandResult dispatch(CommandHost& host, const CommandName& name, std::string_view full_name,
                       const nlohmann::json& args, const PageMessage& message,
                       const MatchingGrants* grants) {
  // Application commands (no "plugin:" prefix) can reach here through the exemption, but nothing
  // runs them: they get "not found".
  if (!name.is_facility_command)
    return std::unexpected(Error("Command " + std::string(full_name) + " not found"));
  Invocation call{std::string(name.command), args, message.window_label, message.webview_label,
                  grants};
  try {
    auto result = host.run(name.facility, call);
    if (result) return std::move(*result);
    // For example, "plugin:fs|read" with no "fs" facility answers "plugin fs not found", and an
    // unknown command answers "Command read not found".
    if (result.error() == Unrouted::NoFacility)
      return std::unexpected(Error("plugin " + std::string(name.facility) + " not found"));
    return std::unexpected(Error("Command " + std::string(name.command) + " not found"));
  } catch (const std::exception& error) {
    // A handler's fault answers this one call; it never takes the event loop down.
    return std::unexpected(Error(error.what()));
  }
}

}  // namespace

std::string bridge_page_script(std::string_view invoke_key) {
  std::string script(shell_page_script_ipc);
  // Only the first placeholder is replaced; without one, the script is returned unchanged.
  if (auto at = script.find(kKeyPlaceholder); at != std::string::npos)
    script.replace(at, kKeyPlaceholder.size(), invoke_key);
  return script;
}

void handle_page_message(CommandHost& host, PageMessage message, PageReply reply) {
  const CapabilityRegistry& registry = host.capabilities();
  // The key is looked at before anything is parsed: a dropped call costs one pass over its text.
  const MessageOutline outline = outline_page_message(message.body);
  // Also taken when "key" is present but not a string, since the outline then leaves `key` unset.
  if (!outline.key) {
    report_dropped_call(host, message, "missing");
    return;
  }
  if (!invoke_keys_equal(host.invoke_key(), *outline.key)) {
    report_dropped_call(host, message, "wrong");
    return;
  }
  // The id is taken from the outline, not the parse, so size, depth and JSON errors still answer
  // with the caller's id.
  const nlohmann::json id = reply_id(outline);
  auto parsed = parse_admitted(message.body, outline);
  if (!parsed) {
    reply(reply_text(id, std::unexpected(std::move(parsed.error()))));
    return;
  }
  nlohmann::json& body = *parsed;
  const std::shared_ptr<const CommittedPage> sender =
      sender_page(registry, host.committed_page(message), message.source);
  // `sender_page` returns a page in every case, so dereferencing it here needs no check.
  const PageKind& page = sender->kind;
  auto command = body.find("cmd");
  if (command == body.end() || !command->is_string()) {
    reply(reply_text(id, std::unexpected(Error("the command name is missing"))));
    return;
  }
  const std::string& full_name = command->get_ref<const std::string&>();
  std::optional<MatchingGrants> grants =
      registry.resolve(full_name, message.webview_label, message.window_label, page);
  CommandName name = split_command_name(full_name);
  // For example, "greet" from a local page with no app manifest skips the grant check (and is then
  // refused as not found by `dispatch`). The channel-data command skips it from any page.
  bool exempt = (!name.is_facility_command && page.is_local() && !registry.has_app_manifest()) ||
                full_name == kFetchChannelDataCommand;
  if (!exempt && !grants) {
    reply(reply_text(id, std::unexpected(Error("Command " + full_name + " not allowed by ACL"))));
    return;
  }
  // Arguments are looked at only once the call is admitted, so a refused call always gets the
  // same answer whatever it carries.
  auto found_args = body.find("args");
  // The args are moved out of the parsed body, which is not used afterwards; an absent member
  // becomes an empty object.
  nlohmann::json args =
      found_args == body.end() ? nlohmann::json::object() : std::move(*found_args);
  // An explicit null is treated like no arguments.
  if (args.is_null()) args = nlohmann::json::object();
  if (!args.is_object()) {
    reply(reply_text(
        id, std::unexpected(Error("the arguments of " + full_name + " are not an object"))));
    return;
  }
  CommandResult result =
      dispatch(host, name, full_name, args, message, grants ? &*grants : nullptr);
  reply(reply_text(id, result));
}

}  // namespace shell
