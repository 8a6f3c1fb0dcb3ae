// Scope values converted into the record type a facility asked for, kept until a capability adds
// scope values. Main-thread-only, like the capability registry that holds them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace shell {

// Scope values of one facility or command converted to the facility's entry record `T`.
template <class T>
struct ScopeEntries {
  std::vector<T> allowed;
  std::vector<T> denied;
};

// Key: the scope id and the entry type; value: a std::shared_ptr<const ScopeEntries<T>>.
using CommandScopeCache =
    std::map<std::pair<std::uint64_t, std::type_index>, std::shared_ptr<const void>>;

// Key: the entry type and the facility name; value: a std::shared_ptr<const ScopeEntries<T>>.
using GlobalScopeCache =
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>>;

}  // namespace shell
