/*
 * Checks the backend's task loop on Windows. run calls its ready callback before any posted task,
 * then runs tasks in order until quit ends the loop, and run returns the code passed to quit.
 * Tasks posted from other threads must run on the thread that called run, in order for each
 * poster, even when thousands are queued.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "shell/backend/backend.h"

namespace shell {
namespace {

std::unique_ptr<Backend> new_backend() {
  auto backend = make_platform_backend({"in.pellary.dealer.desktop"});
  EXPECT_TRUE(backend) << backend.error().debug();
  return backend ? std::move(*backend) : nullptr;
}

TEST(MessageLoop, ReadyRunsFirstAndQuitGivesTheExitCode) {
  auto backend = new_backend();
  ASSERT_TRUE(backend);
  std::vector<std::string> order;
  // Posted before `run`: still runs after the ready callback.
  backend->post([&] { order.push_back("posted before run"); });
  const int code = backend->run([&] {
    order.push_back("ready");
    backend->post([&] {
      order.push_back("posted from ready");
      // Quitting from inside a task ends run, which then returns 42.
      backend->quit(42);
    });
  });
  EXPECT_EQ(code, 42);
  EXPECT_EQ(order, (std::vector<std::string>{"ready", "posted before run", "posted from ready"}));
}

TEST(MessageLoop, TasksFromOtherThreadsRunOnTheLoopThreadInOrderPerThread) {
  auto backend = new_backend();
  ASSERT_TRUE(backend);
  constexpr int threads = 4;
  constexpr int tasks_per_thread = 2000;  // more than fit in a thread's message queue at once
  const DWORD loop_thread = ::GetCurrentThreadId();
  std::vector<std::vector<int>> seen(threads);
  std::atomic<int> remaining = threads * tasks_per_thread;
  // seen and all_on_loop_thread are written only inside tasks; remaining counts down from 8000,
  // and the task that brings it to 0 quits the loop.
  bool all_on_loop_thread = true;
  std::vector<std::thread> posters;

  const int code = backend->run([&] {
    for (int t = 0; t < threads; ++t) {
      // The posting threads start inside ready, so the loop is already running when they post.
      posters.emplace_back([&, t] {
        for (int i = 0; i < tasks_per_thread; ++i) {
          backend->post([&, t, i] {
            all_on_loop_thread = all_on_loop_thread && ::GetCurrentThreadId() == loop_thread;
            seen[t].push_back(i);
            if (--remaining == 0) backend->quit(0);
          });
        }
      });
    }
  });
  // Joined after run returns; by then every task has been posted and run.
  for (auto& poster : posters) poster.join();

  EXPECT_EQ(code, 0);
  EXPECT_TRUE(all_on_loop_thread);
  for (const auto& per_thread : seen) {
    ASSERT_EQ(per_thread.size(), static_cast<std::size_t>(tasks_per_thread));
    // Within one thread the order must be 0, 1, 2 and so on; tasks from different threads may
    // interleave.
    for (int i = 0; i < tasks_per_thread; ++i) EXPECT_EQ(per_thread[i], i);
  }
}

}  // namespace
}  // namespace shell
