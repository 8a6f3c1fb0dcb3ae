/*
 * Parses opener scope entries from JSON and decides whether an address may be opened, optionally
 * with a named program. An entry is either a URL glob or a path, each carrying a condition on the
 * "with" value. check_open_url considers only URL entries. It checks them first against every deny
 * list and then against the allow lists in order. Any deny match refuses, and the first allow
 * match admits.
 */
#include "shell/plugins/opener/url_scope.h"

#include <utility>

namespace shell::opener {
namespace {

constexpr std::string_view IN_APP_BROWSER = "inAppBrowser";

std::expected<AppCondition, Error> read_app(const nlohmann::json& value) {
  auto app = value.find("app");
  // With no "app" key the condition defaults to NoProgram, so the entry admits only calls without
  // "with".
  if (app == value.end()) return AppCondition{};
  if (app->is_boolean())
    return AppCondition{
        app->get<bool>() ? AppCondition::Kind::AnyProgram : AppCondition::Kind::NoProgram, {}};
  if (app->is_string()) return AppCondition{AppCondition::Kind::Named, app->get<std::string>()};
  return std::unexpected(Error("opener scope entry: \"app\" must be a boolean or a string"));
}

bool admits(const AppCondition& app, const std::optional<std::string>& with) {
  switch (app.kind) {
    case AppCondition::Kind::NoProgram:
      // Example: an entry without "app" admits a call that has no "with", but refuses one with
      // "with": "editor".
      return !with;
    case AppCondition::Kind::AnyProgram:
      return true;
    case AppCondition::Kind::Named:
      return with && *with == app.name;
  }
  // Reached only for a value outside the enum; such a condition admits nothing.
  return false;
}

bool matches(const ScopeEntry& scope, std::string_view url,
             const std::optional<std::string>& with) {
  // Path entries never match an address.
  const auto* entry = std::get_if<UrlEntry>(&scope.entry);
  return entry && entry->url.matches(url) && admits(entry->app, with);
}

}  // namespace

std::expected<ScopeEntry, Error> ScopeEntry::from_json(const nlohmann::json& value) {
  if (!value.is_object()) return std::unexpected(Error("opener scope entry: expected an object"));
  auto app = read_app(value);
  if (!app) return std::unexpected(app.error());

  // "url" is checked before "path", so an object with both becomes a URL entry and its "path" is
  // not validated.
  if (auto url = value.find("url"); url != value.end()) {
    if (!url->is_string())
      return std::unexpected(Error("opener scope entry: \"url\" must be a string"));
    auto glob = web::Glob::compile(url->get<std::string>());
    if (!glob)
      return std::unexpected(
          Error("opener scope entry: invalid url pattern: " + glob.error().message));
    return ScopeEntry{UrlEntry{std::move(*glob), std::move(*app)}};
  }
  if (auto path = value.find("path"); path != value.end()) {
    if (!path->is_string())
      return std::unexpected(Error("opener scope entry: \"path\" must be a string"));
    return ScopeEntry{PathEntry{path->get<std::string>(), std::move(*app)}};
  }
  return std::unexpected(Error("opener scope entry: expected a \"url\" or a \"path\""));
}

std::expected<OpenWith, Error> check_open_url(std::string_view url,
                                              const std::optional<std::string>& with,
                                              const std::vector<const ScopeEntryLists*>& scopes) {
  auto refusal = [&] {
    std::string text = "Not allowed to open url ";
    text += url;
    if (with) text.append(" with ").append(*with);
    return std::unexpected(Error(std::move(text)));
  };
  // Any matching deny entry refuses the call, even if an allow entry also matches.
  for (const ScopeEntryLists* scope : scopes)
    for (const ScopeEntry& entry : scope->denied)
      if (matches(entry, url, with)) return refusal();
  for (const ScopeEntryLists* scope : scopes)
    for (const ScopeEntry& entry : scope->allowed)
      if (matches(entry, url, with)) {
        // "inAppBrowser" must still satisfy the entry's app condition like any named program, and
        // is then returned as absent.
        if (with && *with == IN_APP_BROWSER) return OpenWith{};
        return OpenWith{with};
      }
  // No allow entry matched, which includes the case where scopes is empty.
  return refusal();
}

}  // namespace shell::opener
