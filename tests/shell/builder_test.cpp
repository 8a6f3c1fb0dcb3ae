/*
 * Checks that a built app runs its setup hook exactly once and that an exit code requested inside
 * setup becomes the value run_return gives back.
 */
#include <gtest/gtest.h>

#include "shell/builder.h"
#include "tests/support/memory_backend.h"

namespace shell {
namespace {

TEST(Builder, RunsSetupHookOnce) {
  auto backend = std::make_unique<testing::MemoryBackend>();
  int calls = 0;
  auto app = Builder()
                 .setup([&](const AppHandle& handle) -> std::expected<void, Error> {
                   ++calls;
                   handle.exit(3);
                   return {};
                 })
                 .build(AppContext{}, std::move(backend));
  ASSERT_TRUE(app.has_value());
  EXPECT_EQ(app->run_return({}), 3);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace shell
