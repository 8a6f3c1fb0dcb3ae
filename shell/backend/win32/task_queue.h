// Tasks handed to the main thread's message loop from any thread.
#pragma once

#include <windows.h>

#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>

#include "shell/platform/error.h"
#include "shell/platform/win32_handles.h"

namespace shell::win32 {

// Owns a hidden message-only window on the thread that creates it. Tasks run on that thread, in
// the order posted, whenever its messages are dispatched (also inside modal loops such as a task
// dialog's).
class TaskQueue {
 public:
  static std::expected<std::unique_ptr<TaskQueue>, Error> create();
  ~TaskQueue();
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  // Safe from any thread while the queue exists.
  void post(std::function<void()> task);
  // Like `post`, but ahead of every task still waiting.
  void post_first(std::function<void()> task);

  HWND window() const { return window_.get(); }

 private:
  TaskQueue() = default;
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void run_pending();
  void wake_up();

  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool wake_up_posted_ = false;
  OwnedWindow window_;
};

// Runs GetMessageW/DispatchMessageW on the calling thread until WM_QUIT; returns its exit code.
int run_message_loop();

}  // namespace shell::win32
