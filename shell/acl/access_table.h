// The resolved access rules: which page commands may be called from which pages and windows.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/platform/error.h"
#include "shell/web/url.h"

namespace shell {

// A window or web view label pattern (glob), compiled once; matched against the whole label,
// case-sensitively.
class LabelPattern {
 public:
  static std::expected<LabelPattern, Error> compile(std::string_view text);
  bool matches(std::string_view label) const;
  const std::string& text() const { return text_; }

 private:
  struct Compiled;
  LabelPattern(std::string text, std::shared_ptr<const Compiled> compiled)
      : text_(std::move(text)), compiled_(std::move(compiled)) {}
  std::string text_;
  std::shared_ptr<const Compiled> compiled_;
};

// The remote pages a grant admits: a URL Pattern made from a constructor string, with search and
// hash (and a bare pathname) widened to "*" so that an origin written as "https://host/*" covers
// every address on it. Copies share the compiled pattern.
class RemoteOriginPattern {
 public:
  static std::expected<RemoteOriginPattern, Error> compile(std::string_view text);
  bool matches(const web::Url& address) const;
  const std::string& text() const { return text_; }

 private:
  struct Compiled;
  RemoteOriginPattern(std::string text, std::shared_ptr<const Compiled> compiled)
      : text_(std::move(text)), compiled_(std::move(compiled)) {}
  std::string text_;
  std::shared_ptr<const Compiled> compiled_;
};

// Which calling pages a grant admits: local pages, or remote pages its pattern matches.
struct ExecutionContext {
  std::optional<RemoteOriginPattern> remote;  // absent: local
  bool is_local() const { return !remote.has_value(); }
  static ExecutionContext local() { return {}; }
  static ExecutionContext remote_matching(RemoteOriginPattern pattern) {
    return ExecutionContext{std::move(pattern)};
  }
};

// One way in which a command may be called.
struct CommandGrant {
  ExecutionContext context;
  std::vector<LabelPattern> windows;
  std::vector<LabelPattern> webviews;
  std::optional<std::uint64_t> scope_id;
};

// Allowed and denied scope values, in the order they were added.
struct ScopeLists {
  std::vector<nlohmann::json> allowed;
  std::vector<nlohmann::json> denied;
};

struct AccessTable {
  // Command key ("plugin:window|title") to its grants; std::less<> so a lookup takes a view.
  std::map<std::string, std::vector<CommandGrant>, std::less<>> allowed_commands;
  std::map<std::string, std::vector<CommandGrant>, std::less<>> denied_commands;
  std::map<std::uint64_t, ScopeLists> command_scopes;
  std::map<std::string, ScopeLists, std::less<>> global_scopes;  // facility name to its scope
};

}  // namespace shell
