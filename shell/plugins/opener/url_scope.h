// The opener's scope entries and the check that decides which addresses "open_url" may hand to
// the system.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/acl/scope_cache.h"
#include "shell/platform/error.h"
#include "shell/web/glob.h"

namespace shell::opener {

// Which "with" values an entry admits. An entry without "app" admits only calls without "with";
// "app": true admits any program, "app": false none, "app": "<name>" that program only.
struct AppCondition {
  enum class Kind { NoProgram, AnyProgram, Named };
  Kind kind = Kind::NoProgram;
  std::string name;  // Named
};

struct UrlEntry {
  web::Glob url;
  AppCondition app;
};

struct PathEntry {
  std::string path;
  AppCondition app;
};

// One scope value: {"url": "<glob>", "app"?: ...} or {"path": "<text>", "app"?: ...}.
struct ScopeEntry {
  std::variant<UrlEntry, PathEntry> entry;

  static std::expected<ScopeEntry, Error> from_json(const nlohmann::json& value);
};

using ScopeEntryLists = ScopeEntries<ScopeEntry>;

// The value of "with" with which the admitted address is to be opened; absent for the system's
// default handler ("inAppBrowser" counts as absent once the call is admitted).
using OpenWith = std::optional<std::string>;

// Deny entries first, then allow entries in order, from the command's own scopes and then the
// global scope. A refusal carries "Not allowed to open url <url>[ with <with>]".
std::expected<OpenWith, Error> check_open_url(std::string_view url,
                                              const std::optional<std::string>& with,
                                              const std::vector<const ScopeEntryLists*>& scopes);

}  // namespace shell::opener
