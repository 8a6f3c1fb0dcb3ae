/*
 * Checks UniqueHandle's ownership rules against a fake handle type: plain ints whose closes and
 * references are recorded in one static tally. CountingTraits gives a move-only owner, and adding
 * duplicate in CountedTraits makes the owner copyable, as the static_asserts require. Each table
 * case runs its body with handles 1 and 2 after the tally is reset. The test then compares the
 * closes per handle with the case's map. It also checks that each handle ends with zero references
 * if it was closed and one if not.
 */
#include "shell/platform/unique_handle.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace shell {
namespace {

// Handles are small numbers; 0 means none and so does every negative number. Each close and
// each duplicate is counted, so a double close or a leak shows in the tally.
struct Tally {
  std::map<int, int> closes;
  std::map<int, int> references;  // for the counted kind: live references per handle
};
// Reached through a function so the static trait functions and the test bodies share one instance.
Tally& tally() {
  static Tally instance;
  return instance;
}
// Returns zero for a handle never closed; find does not insert into the map.
int closed(int handle) {
  const auto found = tally().closes.find(handle);
  return found == tally().closes.end() ? 0 : found->second;
}
// at() throws for a handle the case never seeded, so a stray handle fails loudly instead of
// reading as zero.
int references(int handle) {
  return tally().references.at(handle);
}

struct CountingTraits {
  using Type = int;
  static int invalid() { return 0; }
  // Zero and every negative value count as empty, and the owner is expected not to pass them to
  // close.
  static bool is_invalid(int handle) { return handle <= 0; }
  // Each close also drops a reference, so a double close shows as a count below zero at the end of
  // the case.
  static void close(int handle) {
    ++tally().closes[handle];
    --tally().references[handle];
  }
};
using Owner = UniqueHandle<CountingTraits>;

struct CountedTraits : CountingTraits {
  // Copies of a Shared come through here: the reference count rises and the same number is
  // returned.
  static int duplicate(int handle) {
    ++tally().references[handle];
    return handle;
  }
};
using Shared = UniqueHandle<CountedTraits>;

// Owner's traits have no duplicate, so it must be move-only, and its move must not throw.
static_assert(!std::is_copy_constructible_v<Owner> && !std::is_copy_assignable_v<Owner>);
static_assert(std::is_nothrow_move_constructible_v<Owner>);
static_assert(std::is_copy_constructible_v<Shared> && std::is_copy_assignable_v<Shared>);

struct Case {
  std::string name;
  // Runs with two fresh handles, 1 and 2, each with one reference.
  std::function<void(int, int)> body;
  std::map<int, int> closes;  // once every owner is gone
};

TEST(UniqueHandle, ReleasesEachHandleExactlyOnce) {
  // Expectations inside a body run while owners are alive; the closes map is checked after they
  // are gone. For example, in move assignment 2 closes when overwritten and 1 when second dies,
  // giving {{1,1},{2,1}}.
  const Case cases[] = {
      {"destruction closes", [](int a, int) { Owner owner(a); }, {{1, 1}}},
      {"an empty owner closes nothing", [](int, int) { Owner owner; }, {}},
      {"a negative value also counts as none",
       [](int, int) {
         Owner none(-1);
         EXPECT_FALSE(none);
         none.reset();
       },
       {}},
      {"move construction hands over without closing",
       [](int a, int) {
         Owner first(a);
         Owner second(std::move(first));
         EXPECT_FALSE(first);
         EXPECT_TRUE(second);
         EXPECT_EQ(closed(a), 0);
       },
       {{1, 1}}},
      {"move assignment closes what the target held",
       [](int a, int b) {
         Owner first(a);
         Owner second(b);
         second = std::move(first);
         EXPECT_EQ(closed(b), 1);
         EXPECT_EQ(closed(a), 0);
       },
       {{1, 1}, {2, 1}}},
      {"self move assignment keeps the handle",
       [](int a, int) {
         Owner owner(a);
         Owner& same = owner;
         owner = std::move(same);
         EXPECT_EQ(closed(a), 0);
       },
       {{1, 1}}},
      {"reset closes the old handle and takes the new one",
       [](int a, int b) {
         Owner owner(a);
         owner.reset(b);
         EXPECT_EQ(closed(a), 1);
       },
       {{1, 1}, {2, 1}}},
      {"reset to the same empty value twice closes once",
       [](int a, int) {
         Owner owner(a);
         owner.reset();
         owner.reset();
       },
       {{1, 1}}},
      {"release gives the handle up unclosed",
       [](int a, int) {
         Owner owner(a);
         EXPECT_EQ(owner.release(), a);
         EXPECT_FALSE(owner);
       },
       {}},
      {"put closes the old handle and adopts what the callee writes",
       [](int a, int b) {
         Owner owner(a);
         *owner.put() = b;
         EXPECT_EQ(closed(a), 1);
       },
       {{1, 1}, {2, 1}}},
      {"a counted copy takes and drops a reference of its own",
       [](int a, int) {
         Shared first(a);
         Shared copy(first);
         EXPECT_EQ(references(a), 2);
       },
       {{1, 2}}},
      {"a counted copy assignment drops the target's reference first",
       [](int a, int b) {
         Shared first(a);
         Shared second(b);
         // Assigning a onto b closes b once and takes a second reference to a; the self-assignment
         // that follows must change neither count.
         second = first;
         EXPECT_EQ(closed(b), 1);
         EXPECT_EQ(references(a), 2);
         Shared& same = second;
         second = same;
         EXPECT_EQ(references(a), 2);
       },
       {{1, 2}, {2, 1}}},
      {"copying an empty counted owner takes no reference",
       [](int, int) {
         Shared empty;
         Shared copy(empty);
         EXPECT_FALSE(copy);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tally is static, so it is reset and reseeded with one reference per handle to keep each
    // case independent.
    tally() = Tally{};
    tally().references = {{1, 1}, {2, 1}};
    c.body(1, 2);
    EXPECT_EQ(tally().closes, c.closes);
    // Nothing was closed more often than it was referenced, and nothing closed stays referenced.
    for (const auto& [handle, left] : tally().references)
      EXPECT_EQ(left, c.closes.contains(handle) ? 0 : 1) << "handle " << handle;
  }
}

}  // namespace
}  // namespace shell
