/*
 * Implements the opener facility's page commands and its optional click script. "open_url" reads
 * its arguments and gathers the scopes that apply to the call. It then asks check_open_url whether
 * the address is admitted, and only afterwards hands it to the backend's default handler.
 * "reveal_item_in_dir" converts the given texts to paths and passes them to the backend in one
 * call. open_url at the end is the unchecked route the command takes once the check has passed.
 */
#include "shell/plugins/opener/opener.h"

#include <vector>

#include "shell/acl/capability_registry.h"
#include "shell/core/args.h"
#include "shell/platform/path_text.h"
#include "shell/plugins/opener/url_scope.h"

extern const std::string_view shell_page_script_opener_click;

namespace shell::opener {
namespace {

// The scopes that apply to a call: those of the grants that admitted it, then the global one.
// The shared pointers keep the converted lists alive while `lists` points into them.
struct CallScopes {
  std::vector<std::shared_ptr<const ScopeEntryLists>> owners;
  // These are borrowed pointers to the lists held by owners, in the same order: command scopes
  // first, the global scope last.
  std::vector<const ScopeEntryLists*> lists;
};

std::expected<CallScopes, Error> call_scopes(const AppHandle& app, const Invocation& call) {
  CallScopes scopes;
  CapabilityRegistry& registry = app.capabilities();
  if (call.grants != nullptr) {
    for (const CommandGrant& grant : *call.grants) {
      // A grant without a scope id adds nothing. An error while loading any scope aborts the whole
      // call.
      if (!grant.scope_id) continue;
      auto scope = registry.command_scope<ScopeEntry>(*grant.scope_id);
      if (!scope) return std::unexpected(scope.error());
      scopes.owners.push_back(*scope);
    }
  }
  auto global = registry.global_scope<ScopeEntry>(kFacilityName);
  if (!global) return std::unexpected(global.error());
  scopes.owners.push_back(*global);
  // The pointers come from the shared objects themselves, so they stay valid for as long as owners
  // holds those objects.
  for (const auto& owner : scopes.owners) scopes.lists.push_back(owner.get());
  return scopes;
}

CommandResult open_url_command(const AppHandle& app, const Invocation& call) {
  auto url = text_arg(call.args, "url");
  if (!url) return std::unexpected(url.error());
  auto with = optional_text_arg(call.args, "with");
  if (!with) return std::unexpected(with.error());
  auto scopes = call_scopes(app, call);
  if (!scopes) return std::unexpected(scopes.error());
  auto admitted = check_open_url(*url, *with, scopes->lists);
  if (!admitted) return std::unexpected(admitted.error());
  // Only the system's default handler is available to this shell.
  if (*admitted) return std::unexpected(Error("cannot open url " + *url + " with " + **admitted));
  if (auto opened = open_url(app, *url); !opened) return std::unexpected(opened.error());
  return nlohmann::json();
}

CommandResult reveal_item_in_dir_command(const AppHandle& app, const Invocation& call) {
  auto texts = text_list_arg(call.args, "paths");
  if (!texts) return std::unexpected(texts.error());
  // An empty list is refused here rather than passed to the backend.
  if (texts->empty()) return std::unexpected(Error("no paths to reveal"));
  std::vector<std::filesystem::path> paths;
  // The paths go to the backend as given; nothing here checks them against a scope or for
  // existence.
  for (const std::string& text : *texts) paths.push_back(path_from_utf8(text));
  if (auto revealed = app.backend().reveal_items(paths); !revealed)
    return std::unexpected(revealed.error());
  return nlohmann::json();
}

class OpenerFacility : public Facility {
 public:
  explicit OpenerFacility(Options options) : options_(options) {}

  std::string_view name() const override { return kFacilityName; }

  std::vector<std::string> page_scripts() const override {
    // With click_script false, the facility adds no page script.
    if (!options_.click_script) return {};
    return {std::string(shell_page_script_opener_click)};
  }

  std::optional<CommandResult> invoke(const AppHandle& app, const Invocation& call) override {
    if (call.command == "open_url") return open_url_command(app, call);
    if (call.command == "reveal_item_in_dir") return reveal_item_in_dir_command(app, call);
    // nullopt tells the caller that this facility has no such command.
    return std::nullopt;
  }

 private:
  Options options_;
};

}  // namespace

std::unique_ptr<Facility> make_facility(Options options) {
  return std::make_unique<OpenerFacility>(options);
}

std::expected<void, Error> open_url(const AppHandle& app, std::string address) {
  return app.backend().open_with_default_handler(address);
}

}  // namespace shell::opener
