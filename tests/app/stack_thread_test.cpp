/*
 * Checks that StackThread::start runs its body on a thread other than the caller's, with a stack
 * of at least the requested size. It also checks that a size the system refuses comes back as an
 * error carrying a message and a code, and that the body never runs.
 */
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

// 8 << 20 is 8 × 1,048,576 = 8,388,608 bytes.
constexpr std::size_t eight_mib = 8u << 20;

// The stack the calling thread was given, in bytes.
std::size_t current_stack_size() {
#ifdef _WIN32
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  return static_cast<std::size_t>(high - low);
#else
  pthread_attr_t attributes;
  std::size_t size = 0;
  // If the attributes can't be read, the result stays 0, which then fails the at-least check.
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
  }
  return size;
#endif
}

TEST(StackThread, RunsTheBodyOnAThreadWithTheRequestedStack) {
  std::size_t seen_stack = 0;
  std::thread::id seen_thread;
  {
    auto thread = app::StackThread::start({"stack-test", eight_mib}, [&] {
      seen_stack = current_stack_size();
      seen_thread = std::this_thread::get_id();
    });
    ASSERT_TRUE(thread.has_value()) << thread.error().debug();
    auto moved = std::move(*thread);  // the owner may move; joining follows it
    // Joining before the checks makes the body's writes to the captured variables visible on this
    // thread.
    moved.join();
  }
  EXPECT_GE(seen_stack, eight_mib);
  EXPECT_NE(seen_thread, std::this_thread::get_id());
}

TEST(StackThread, ReportsARefusedThreadWithTheSystemsError) {
  bool ran = false;
  // Half the largest size_t is far beyond any stack the system will grant, so creation is expected
  // to fail.
  auto thread = app::StackThread::start({"too-big", std::numeric_limits<std::size_t>::max() / 2},
                                        [&] { ran = true; });
  ASSERT_FALSE(thread.has_value());
  EXPECT_FALSE(thread.error().message.empty());
  EXPECT_NE(thread.error().debug().find("code"), std::string::npos) << thread.error().debug();
  EXPECT_FALSE(ran);
}

}  // namespace
