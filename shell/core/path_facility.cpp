/*
 * Builds the "path" facility, which answers page path commands with UTF-8 text. Base folders come
 * from the backend, the environment or the standard temporary folder; the other commands are
 * lexical operations such as joining, normalising and splitting names. Text arguments become
 * std::filesystem paths through path_from_utf8 and go back through utf8_from_path. on_path and
 * on_paths read the "path" or "paths" argument before the work runs, so the work receives only
 * arguments that were read without error.
 */
#include <cstdlib>
#include <optional>
#include <system_error>

#include "shell/core/args.h"
#include "shell/core/command_facility.h"
#include "shell/core/core_facilities.h"
#include "shell/platform/path_text.h"
#include "shell/runtime/context.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// Reads USERPROFILE on Windows and HOME elsewhere; an unset or empty variable means the home
// folder is unknown.
std::optional<fs::path> home_folder() {
#ifdef _WIN32
  const char* home = std::getenv("USERPROFILE");
#else
  const char* home = std::getenv("HOME");
#endif
  if (home == nullptr || *home == '\0') return std::nullopt;
  return path_from_utf8(home);
}

// A named base folder; the "app" ones are the plain ones with the identifier appended.
std::expected<fs::path, Error> base_folder(const AppHandle& app, std::string_view name) {
  // Each row maps a page-facing name to a backend folder kind, and says whether the app identifier
  // is appended.
  struct Named {
    std::string_view name;
    UserFolder folder;
    bool per_app;
  };
  static constexpr Named kFolders[] = {
      {"config", UserFolder::RoamingConfig, false}, {"appConfig", UserFolder::RoamingConfig, true},
      {"localData", UserFolder::LocalData, false},  {"appLocalData", UserFolder::LocalData, true},
      {"cache", UserFolder::Cache, false},          {"appCache", UserFolder::Cache, true},
  };
  for (const Named& named : kFolders) {
    if (named.name != name) continue;
    auto folder = app.backend().user_folder(named.folder);
    if (!folder) return std::unexpected(folder.error());
    // For example, "appCache" resolves to the backend's cache folder with the configured
    // identifier added as one more component.
    return named.per_app ? *folder / path_from_utf8(app.context().config.identifier) : *folder;
  }
  // "home" and "temp" are handled separately because they come from the environment and the
  // standard library, not the backend.
  if (name == "home") {
    if (auto home = home_folder()) return *home;
    return std::unexpected(Error("the home folder is not known"));
  }
  if (name == "temp") {
    std::error_code error;
    fs::path temp = fs::temp_directory_path(error);
    if (error)
      return std::unexpected(Error("the temporary folder is not known: " + error.message()));
    return temp;
  }
  return std::unexpected(Error("unknown base folder `" + std::string(name) + "`"));
}

// lexically_normal removes "." segments and folds "a/../b" to "b". An empty result, as joining an
// empty list gives, is reported as ".".
std::string normal_text(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  return normal.empty() ? std::string(".") : utf8_from_path(normal);
}

// Wraps work that needs only the "path" argument: an argument error is returned before the work
// runs, and the app handle is ignored.
template <class Work>
CommandHandler on_path(Work work) {
  return [work](const AppHandle&, const Invocation& call) -> CommandResult {
    auto text = text_arg(call.args, "path");
    if (!text) return std::unexpected(text.error());
    return work(path_from_utf8(*text));
  };
}

// The same for a text list under "paths"; the texts are passed on as they are, and each handler
// converts them itself.
template <class Work>
CommandHandler on_paths(Work work) {
  return [work](const AppHandle&, const Invocation& call) -> CommandResult {
    auto texts = text_list_arg(call.args, "paths");
    if (!texts) return std::unexpected(texts.error());
    return work(*texts);
  };
}

}  // namespace

std::unique_ptr<Facility> make_path_facility() {
  CommandHandlers handlers;
  handlers["resolve_directory"] = [](const AppHandle& app,
                                     const Invocation& call) -> CommandResult {
    auto name = text_arg(call.args, "directory");
    if (!name) return std::unexpected(name.error());
    auto relative = optional_text_arg(call.args, "path");
    if (!relative) return std::unexpected(relative.error());
    auto base = base_folder(app, *name);
    if (!base) return std::unexpected(base.error());
    // Without a relative part, the base folder is returned as the backend or environment gave it,
    // not normalised.
    if (!*relative) return utf8_from_path(*base);
    fs::path inner = path_from_utf8(**relative);
    // A path with a root name or root directory is refused because operator/ would let it replace
    // or re-root the base folder.
    if (inner.has_root_path())
      return std::unexpected(Error("the path must be relative to the base folder"));
    return normal_text(*base / inner);
  };
  handlers["resolve"] = on_paths([](const std::vector<std::string>& texts) -> CommandResult {
    std::error_code error;
    // Starts at the working directory, so relative pieces resolve against it, while operator/=
    // restarts at any absolute piece. Example: working directory /srv with "a", "/b", "c" gives
    // /b/c.
    fs::path resolved = fs::current_path(error);
    if (error)
      return std::unexpected(Error("cannot read the working directory: " + error.message()));
    for (const std::string& text : texts) resolved /= path_from_utf8(text);
    return normal_text(resolved);
  });
  handlers["normalize"] =
      on_path([](const fs::path& path) -> CommandResult { return normal_text(path); });
  handlers["join"] = on_paths([](const std::vector<std::string>& texts) -> CommandResult {
    fs::path joined;
    // With no texts, joined stays empty and comes back as ".".
    for (const std::string& text : texts) joined /= path_from_utf8(text);
    return normal_text(joined);
  });
  handlers["dirname"] = on_path([](const fs::path& path) -> CommandResult {
    fs::path parent = path.parent_path();
    // A bare name such as "file.txt" has an empty parent, which is reported as an error rather
    // than as ".".
    if (parent.empty()) return std::unexpected(Error("the path has no parent folder"));
    return utf8_from_path(parent);
  });
  handlers["extname"] = on_path([](const fs::path& path) -> CommandResult {
    std::string extension = utf8_from_path(path.extension());
    if (extension.empty()) return std::unexpected(Error("the path has no extension"));
    // extension() keeps the leading dot, which is dropped here: "a/b.tar.gz" answers "gz". A dot
    // file such as ".bashrc" has no extension and is an error.
    return extension.substr(1);
  });
  handlers["basename"] = [](const AppHandle&, const Invocation& call) -> CommandResult {
    auto text = text_arg(call.args, "path");
    if (!text) return std::unexpected(text.error());
    auto suffix = optional_text_arg(call.args, "ext");
    if (!suffix) return std::unexpected(suffix.error());
    // filename() is empty for a path ending in a separator, such as "a/b/", which is an error
    // here.
    std::string name = utf8_from_path(path_from_utf8(*text).filename());
    if (name.empty()) return std::unexpected(Error("the path has no file name"));
    // The suffix is removed only when it is non-empty, ends the name and is not the whole name.
    // "notes.txt" with ext ".txt" gives "notes", but ".txt" with ext ".txt" stays ".txt".
    if (*suffix && !(*suffix)->empty() && name.ends_with(**suffix) && name != **suffix)
      name.erase(name.size() - (*suffix)->size());
    return name;
  };
  // Follows the platform's rules: on Windows a path also needs a drive or network root name, so
  // "/a" is not absolute there.
  handlers["is_absolute"] =
      on_path([](const fs::path& path) -> CommandResult { return path.is_absolute(); });
  return std::make_unique<CommandFacility>("path", std::move(handlers));
}

}  // namespace shell
