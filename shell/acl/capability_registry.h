// The shell's access-control state and its checks: the access table, the catalogue that run-time
// capabilities resolve through, and the caches of converted scope values. Main-thread-only: the
// command bridge, the facilities and the setup hook that adds capabilities all run on the event
// loop.
//
// The command check runs for every page command: it shares the current table (adding a
// capability replaces the table, never changes one that is shared), makes two map look-ups, tests
// one key's grants, and hands back where the matching grants are.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "shell/acl/access_table.h"
#include "shell/acl/capability.h"
#include "shell/acl/catalogue.h"
#include "shell/acl/page_kind.h"
#include "shell/acl/scope_cache.h"
#include "shell/platform/error.h"
#include "shell/platform/main_thread_checker.h"
#include "shell/web/url.h"

namespace shell {

// The grants that admitted a call, in table order: views into the table as it stood, which they
// keep alive, so they stay valid whatever is added later.
class MatchingGrants {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = CommandGrant;
    using difference_type = std::ptrdiff_t;
    using pointer = const CommandGrant*;
    using reference = const CommandGrant&;

    Iterator() = default;
    reference operator*() const { return (*owner_)[index_]; }
    pointer operator->() const { return &(*owner_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++index_;
      return before;
    }
    friend bool operator==(const Iterator&, const Iterator&) = default;

   private:
    friend class MatchingGrants;
    Iterator(const MatchingGrants* owner, std::size_t index) : owner_(owner), index_(index) {}
    const MatchingGrants* owner_ = nullptr;
    std::size_t index_ = 0;
  };

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const CommandGrant& operator[](std::size_t index) const {
    return index < first_.size() ? *first_[index] : *more_[index - first_.size()];
  }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size_); }

 private:
  friend class CapabilityRegistry;
  void add(const CommandGrant& grant);

  // Seldom more than a few grants match: those need no allocation.
  std::shared_ptr<const AccessTable> table_;
  std::array<const CommandGrant*, 4> first_{};
  std::vector<const CommandGrant*> more_;
  std::size_t size_ = 0;
};

class CapabilityRegistry {
 public:
  CapabilityRegistry(PermissionCatalogue catalogue, AccessTable table, bool has_app_manifest,
                     web::Url frontend_address, std::vector<std::string> custom_protocols = {});
  // Starts the scope caches with values converted before the registry was made.
  void preload_scopes(CommandScopeCache command_scopes, GlobalScopeCache global_scopes);

  CapabilityRegistry(const CapabilityRegistry&) = delete;
  CapabilityRegistry& operator=(const CapabilityRegistry&) = delete;

  PageKind classify(std::string_view page_address) const;
  PageKind classify(const web::Url& page_address) const;

  // The grants that admit `command` from this web view, window and page, in table order; nothing
  // when the call is not allowed. The name must equal a table key exactly.
  std::optional<MatchingGrants> resolve(std::string_view command, std::string_view webview_label,
                                        std::string_view window_label, const PageKind& page) const;

  bool has_app_manifest() const;

  // The facility's global scope converted to `T` (which supplies
  // `static std::expected<T, Error> from_json(const nlohmann::json&)`), converted once and
  // then served from the cache. A value that does not convert fails with its error and caches
  // nothing. A facility without a global scope gets two empty lists.
  template <class T>
  std::expected<std::shared_ptr<const ScopeEntries<T>>, Error> global_scope(
      std::string_view facility) const;

  // The values of the command scope `scope_id` converted to `T`, cached like the global scopes.
  template <class T>
  std::expected<std::shared_ptr<const ScopeEntries<T>>, Error> command_scope(
      std::uint64_t scope_id) const;

  // Resolves the capability through the catalogue and appends its grants and scope values; a name
  // that does not resolve (or a pattern that does not compile) stops the process.
  void add_capability(const RuntimeCapability& capability);

  // A copy of the table as it stands, for inspection.
  AccessTable snapshot() const;

 private:
  template <class T>
  static std::expected<std::shared_ptr<const ScopeEntries<T>>, Error> convert(
      const ScopeLists* lists);

  MainThreadChecker main_thread_{"the capability registry"};
  PermissionCatalogue catalogue_;
  std::shared_ptr<const AccessTable> table_;  // never null; replaced whole when it grows
  bool has_app_manifest_;
  web::Url frontend_address_;
  std::vector<std::string> custom_protocols_;
  mutable CommandScopeCache command_scope_cache_;
  mutable GlobalScopeCache global_scope_cache_;
};

// Whether `grant` admits a call from this page, web view and window.
bool grant_matches(const CommandGrant& grant, const PageKind& page, std::string_view webview_label,
                   std::string_view window_label);

template <class T>
std::expected<std::shared_ptr<const ScopeEntries<T>>, Error> CapabilityRegistry::convert(
    const ScopeLists* lists) {
  auto entries = std::make_shared<ScopeEntries<T>>();
  if (lists) {
    for (const auto& [values, into] : {std::pair{&lists->allowed, &entries->allowed},
                                       std::pair{&lists->denied, &entries->denied}}) {
      into->reserve(values->size());
      for (const nlohmann::json& value : *values) {
        auto entry = T::from_json(value);
        if (!entry) return std::unexpected(std::move(entry.error()));
        into->push_back(std::move(*entry));
      }
    }
  }
  return std::shared_ptr<const ScopeEntries<T>>(std::move(entries));
}

template <class T>
std::expected<std::shared_ptr<const ScopeEntries<T>>, Error> CapabilityRegistry::global_scope(
    std::string_view facility) const {
  main_thread_.check();
  auto key = std::pair{std::type_index(typeid(T)), std::string(facility)};
  if (auto cached = global_scope_cache_.find(key); cached != global_scope_cache_.end())
    return std::static_pointer_cast<const ScopeEntries<T>>(cached->second);
  auto found = table_->global_scopes.find(facility);
  auto converted = convert<T>(found == table_->global_scopes.end() ? nullptr : &found->second);
  if (converted) global_scope_cache_.emplace(std::move(key), *converted);
  return converted;
}

template <class T>
std::expected<std::shared_ptr<const ScopeEntries<T>>, Error> CapabilityRegistry::command_scope(
    std::uint64_t scope_id) const {
  main_thread_.check();
  auto key = std::pair{scope_id, std::type_index(typeid(T))};
  if (auto cached = command_scope_cache_.find(key); cached != command_scope_cache_.end())
    return std::static_pointer_cast<const ScopeEntries<T>>(cached->second);
  auto found = table_->command_scopes.find(scope_id);
  auto converted = convert<T>(found == table_->command_scopes.end() ? nullptr : &found->second);
  if (converted) command_scope_cache_.emplace(key, *converted);
  return converted;
}

}  // namespace shell
