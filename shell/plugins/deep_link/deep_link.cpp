/*
 * Reads deep-link schemes from the facility's configuration, picks a link out of a command line,
 * and keeps the latest accepted link for pages. setup parses the schemes and then offers the
 * start-up arguments to accept; later launches reach accept through handle_cli_arguments. accept
 * stores the link and emits it as an event, while the "get_current" command returns it to pages
 * that were not yet listening. Reads and writes of schemes_ and current_ are preceded by a
 * main-thread check.
 */
#include "shell/plugins/deep_link/deep_link.h"

#include <algorithm>
#include <utility>

#include "shell/platform/process.h"
#include "shell/runtime/context.h"
#include "shell/web/url.h"

namespace shell::deep_link {
namespace {

// Only ASCII letters change; other bytes, including UTF-8 sequences, pass through as they are.
std::string ascii_lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

Error invalid_config(std::string_view why) {
  return Error("invalid deep-link configuration: " + std::string(why));
}

std::expected<void, Error> add_protocol(const nlohmann::json& protocol,
                                        std::vector<std::string>& schemes) {
  if (!protocol.is_object()) return std::unexpected(invalid_config("a protocol is not an object"));
  auto list = protocol.find("schemes");
  // A protocol without "schemes" adds nothing and is no error. A bad type or an empty scheme fails
  // the whole configuration.
  if (list == protocol.end()) return {};
  if (!list->is_array()) return std::unexpected(invalid_config("\"schemes\" is not a list"));
  for (const nlohmann::json& scheme : *list) {
    if (!scheme.is_string() || scheme.get_ref<const std::string&>().empty())
      return std::unexpected(invalid_config("a scheme is not a non-empty text"));
    // Duplicate schemes are kept, in configuration order.
    schemes.push_back(scheme.get<std::string>());
  }
  return {};
}

}  // namespace

std::expected<std::vector<std::string>, Error> configured_schemes(const nlohmann::json& config) {
  std::vector<std::string> schemes;
  // A null configuration, or a missing or null "desktop", yields an empty list. Example:
  // {"desktop": [{"schemes": ["myapp"]}, {}]} gives ["myapp"].
  if (config.is_null()) return schemes;
  if (!config.is_object()) return std::unexpected(invalid_config("not an object"));
  auto desktop = config.find("desktop");
  if (desktop == config.end() || desktop->is_null()) return schemes;
  if (desktop->is_array()) {
    for (const nlohmann::json& protocol : *desktop)
      if (auto added = add_protocol(protocol, schemes); !added)
        return std::unexpected(added.error());
    return schemes;
  }
  if (auto added = add_protocol(*desktop, schemes); !added) return std::unexpected(added.error());
  return schemes;
}

std::optional<std::string> link_from_arguments(const std::vector<std::string>& arguments,
                                               const std::vector<std::string>& schemes) {
  if (arguments.size() != 2) return std::nullopt;
  auto url = web::Url::parse(arguments[1]);
  if (!url) return std::nullopt;
  // The parser lower-cases the scheme; a configured scheme may be written in any case.
  bool configured = std::any_of(schemes.begin(), schemes.end(), [&](const std::string& scheme) {
    return ascii_lower(scheme) == url->scheme();
  });
  if (!configured) return std::nullopt;
  // Returns the parser's serialization rather than the argument text as given.
  return url->href();
}

DeepLinkFacility::DeepLinkFacility(ArgumentSource arguments) : arguments_(std::move(arguments)) {}

std::expected<void, Error> DeepLinkFacility::setup(const AppHandle& app,
                                                   const nlohmann::json& config) {
  auto schemes = configured_schemes(config);
  if (!schemes) return std::unexpected(schemes.error());
  // A bad configuration returns before schemes_ changes, so any earlier schemes stay in place.
  main_thread_.check();
  schemes_ = std::move(*schemes);
  // At start-up no page listens yet; the page asks with "get_current" instead.
  if (arguments_) accept(app, arguments_());
  return {};
}

bool DeepLinkFacility::accept(const AppHandle& app, const std::vector<std::string>& arguments) {
  main_thread_.check();
  std::optional<std::string> link = link_from_arguments(arguments, schemes_);
  if (!link) return false;
  // Replaces any earlier link, and keeps it as a one-element list so "get_current" answers with a
  // list.
  current_ = std::vector<std::string>{*link};
  (void)app.emit(kNewUrlEvent, nlohmann::json::array({*link}));
  return true;
}

std::optional<CommandResult> DeepLinkFacility::invoke(const AppHandle&, const Invocation& call) {
  if (call.command != "get_current") return std::nullopt;
  auto links = current();
  // Before any link has arrived, "get_current" answers null; afterwards it answers a one-element
  // array.
  if (!links) return CommandResult(nlohmann::json());
  return CommandResult(nlohmann::json(*links));
}

void DeepLinkFacility::handle_cli_arguments(const AppHandle& app,
                                            const std::vector<std::string>& arguments) {
  accept(app, arguments);
}

std::expected<void, Error> DeepLinkFacility::register_all_schemes(const AppHandle& app) const {
  const std::string& identifier = app.context().config.identifier;
  for (const std::string& scheme : schemes()) {
    // Stops at the first scheme that fails to register, so schemes registered before it stay
    // registered.
    if (auto registered = app.backend().register_url_scheme(scheme, identifier); !registered)
      return registered;
  }
  return {};
}

std::optional<std::vector<std::string>> DeepLinkFacility::current() const {
  main_thread_.check();
  return current_;
}

std::vector<std::string> DeepLinkFacility::schemes() const {
  main_thread_.check();
  return schemes_;
}

std::unique_ptr<DeepLinkFacility> make_facility() {
  return std::make_unique<DeepLinkFacility>(&process_arguments);
}

DeepLinkFacility* find(const AppHandle& app) {
  return app.facility_as<DeepLinkFacility>(kFacilityName);
}

}  // namespace shell::deep_link
