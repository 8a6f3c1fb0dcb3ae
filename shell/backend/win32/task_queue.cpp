/*
 * Carries tasks from any thread to the thread that created the queue, through a hidden
 * message-only window. post and post_first add to the deque under the mutex and post at most one
 * private message until that batch is taken. The window procedure finds the queue through the
 * window's user data and calls run_pending, which swaps out the whole deque under the lock and
 * runs it outside the lock. run_message_loop dispatches the messages that drive all of this.
 */
#include "shell/backend/win32/task_queue.h"

#include "shell/backend/win32/system_error.h"

namespace shell::win32 {

namespace {

constexpr UINT run_tasks_message = WM_APP + 1;
constexpr wchar_t class_name[] = L"PellaryTaskQueue";

bool register_window_class(WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = class_name;
  // Every create registers the class again, and a class that already exists counts as success.
  return ::RegisterClassExW(&window_class) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

std::expected<std::unique_ptr<TaskQueue>, Error> TaskQueue::create() {
  if (!register_window_class(&TaskQueue::window_procedure)) {
    return std::unexpected(last_system_error("RegisterClassExW"));
  }
  // Plain new is used because make_unique can't reach the private constructor.
  std::unique_ptr<TaskQueue> queue(new TaskQueue());
  HWND window = ::CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return std::unexpected(last_system_error("CreateWindowExW"));
  queue->window_.reset(window);
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(queue.get()));
  return queue;
}

TaskQueue::~TaskQueue() {
  // The pointer is cleared first, so a run-tasks message handled from here on finds null and runs
  // nothing.
  if (window_) ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
}

void TaskQueue::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  wake_up();
}

void TaskQueue::post_first(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  // Two post_first calls, A then B, run B before A.
  tasks_.push_front(std::move(task));
  wake_up();
}

// Called with the lock held. One wake-up message per batch keeps the thread's message queue from
// filling up.
void TaskQueue::wake_up() {
  if (!wake_up_posted_) {
    // A failed post leaves the flag false, so the next post tries again.
    wake_up_posted_ = ::PostMessageW(window_.get(), run_tasks_message, 0, 0) != 0;
  }
}

void TaskQueue::run_pending() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(tasks_);
    // The flag is cleared under the same lock as the swap, so a task posted while this batch runs
    // sends a fresh message.
    wake_up_posted_ = false;
  }
  // A task may post more tasks or end the loop; the rest of the batch still runs in order.
  for (auto& task : batch) {
    if (task) task();
  }
}

LRESULT CALLBACK TaskQueue::window_procedure(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
  if (message == run_tasks_message) {
    auto* queue = reinterpret_cast<TaskQueue*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (queue != nullptr) queue->run_pending();
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

int run_message_loop() {
  MSG message{};
  for (;;) {
    const BOOL result = ::GetMessageW(&message, nullptr, 0, 0);
    // This is WM_QUIT, and its wParam carries the code given to PostQuitMessage.
    if (result == 0) return static_cast<int>(message.wParam);
    if (result == -1) return -1;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

}  // namespace shell::win32
