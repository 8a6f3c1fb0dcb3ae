#include "src/lib/stack_thread.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace {

constexpr std::size_t mib = 1u << 20;

// The stack the calling thread was given, in bytes: the whole reserve, guard page included.
std::size_t current_stack_size() {
#ifdef _WIN32
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  return static_cast<std::size_t>(high - low);
#else
  pthread_attr_t attributes;
  std::size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
  }
  return size;
#endif
}

// A plain thread gets 8 MiB on Linux and 2 MiB on Windows: one size well below both and one well
// above both, so a size that is ignored shows on either system.
TEST(StackThread, RunsTheBodyOnAThreadWithTheRequestedStack) {
  for (const std::size_t requested : {1 * mib, 24 * mib}) {
    SCOPED_TRACE(requested);
    std::size_t seen_stack = 0;
    std::thread::id seen_thread;
    {
      auto thread = app::StackThread::start({"stack-test", requested}, [&] {
        seen_stack = current_stack_size();
        seen_thread = std::this_thread::get_id();
      });
      ASSERT_TRUE(thread.has_value()) << thread.error().debug();
      auto moved = std::move(*thread);  // the owner may move; joining follows it
      moved.join();
    }
    // The system may round the reserve up, but not by a whole mebibyte.
    EXPECT_GE(seen_stack, requested);
    EXPECT_LT(seen_stack, requested + mib);
    EXPECT_NE(seen_thread, std::this_thread::get_id());
  }
}

TEST(StackThread, ReportsARefusedThreadWithTheSystemsError) {
  bool ran = false;
  auto thread = app::StackThread::start({"too-big", std::numeric_limits<std::size_t>::max() / 2},
                                        [&] { ran = true; });
  ASSERT_FALSE(thread.has_value());
  EXPECT_FALSE(thread.error().message.empty());
  EXPECT_NE(thread.error().debug().find("code"), std::string::npos) << thread.error().debug();
  EXPECT_FALSE(ran);
}

}  // namespace
