// State that only the event loop's thread may reach stops the process when another thread
// reaches it, in builds with the checks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shell/plugins/deep_link/deep_link.h"
#include "shell/runtime/events.h"
#include "tests/support/shell_fixture.h"

namespace shell {
namespace {

// Runs the callable on a new thread and joins it before returning, so whatever that thread
// triggers happens while the calling statement is still running, inside EXPECT_DEATH when it is
// called from there.
void on_another_thread(const std::function<void()>& reach) {
  std::thread(reach).join();
}

using ThreadChecksDeathTest = fixture::Shell;

TEST_F(ThreadChecksDeathTest, MainThreadOnlyStateStopsTheProcessWhenReachedFromAnotherThread) {
#if !PELLARY_THREAD_CHECKS
  // Without the checks, a reach from another thread would not stop the process and every
  // EXPECT_DEATH would fail, so the test is skipped.
  GTEST_SKIP() << "built without PELLARY_THREAD_CHECKS";
#endif
  std::vector<std::unique_ptr<Facility>> facilities;
  facilities.push_back(std::make_unique<deep_link::DeepLinkFacility>(nullptr));
  build(fixture::context_granting({"plugin:window|title"}), std::move(facilities));
  AppHandle running = handle();
  deep_link::DeepLinkFacility* deep_link = deep_link::find(running);
  ASSERT_NE(deep_link, nullptr);
  // Classified once here, on the owning thread; the capability-registry case captures the result
  // by reference and only calls resolve.
  const PageKind page = running.capabilities().classify(fixture::kFrontend);

  const struct {
    std::string state;
    std::function<void()> reach;
  } cases[] = {
      {"the application's state", [&] { running.facility("window"); }},
      {"the page event listeners", [&] { running.page_events().listen("main", "e"); }},
      {"the capability registry",
       [&] { running.capabilities().resolve("plugin:window|title", "main", "main", page); }},
      {"the deep-link facility", [&] { deep_link->current(); }},
  };
  // Each state is reached first on the test's own thread, which must pass, then from a new thread,
  // where the dying process must print the state's name followed by " is main-thread-only".
  for (const auto& c : cases) {
    c.reach();  // the owning thread passes
    EXPECT_DEATH(on_another_thread(c.reach), c.state + " is main-thread-only") << c.state;
  }
}

}  // namespace
}  // namespace shell
