/*
 * Keeps one message-only window on the adopted thread and routes work to it. post_later sends a
 * heap-allocated callback through a private window message, and every registers a callback under a
 * timer whose id is its position plus one. Both run inside loop_procedure on that thread, so
 * nothing happens unless that thread pumps messages. on_owner_thread compares against the thread
 * id that adopt_calling_thread records.
 */
#include "tests/shell/backend/win32/stand_in_runtime/message_loop.h"

#include <memory>
#include <string>
#include <vector>

#include "tests/shell/backend/win32/stand_in_runtime/call_log.h"

namespace stand_in {

namespace {

// Chosen from the WM_APP range, which system messages don't use.
constexpr UINT run_work_message = WM_APP + 1;

struct LoopState {
  DWORD owner_thread = 0;
  HWND window = nullptr;
  std::vector<std::function<void()>> ticks;
};

LoopState& state() {
  static LoopState loop;
  return loop;
}

LRESULT CALLBACK loop_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == run_work_message) {
    // Takes ownership of the pointer post_later allocated, so it is freed after running even if
    // the work throws.
    std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lparam));
    (*work)();
    return 0;
  }
  // Timer ids start at 1 and map to ticks[id - 1]; ids outside that range fall through to the
  // default procedure.
  if (message == WM_TIMER && wparam >= 1 && wparam <= state().ticks.size()) {
    state().ticks[wparam - 1]();
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

bool adopt_calling_thread() {
  auto& loop = state();
  // Once a thread has been adopted, this returns true only on that same thread, and no second
  // window is made.
  if (loop.window != nullptr) return loop.owner_thread == ::GetCurrentThreadId();
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = &loop_procedure;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"WebView2StandInLoop";
  ::RegisterClassW(&window_class);
  // HWND_MESSAGE gives a window that is never shown but still receives posted and timer messages.
  loop.window = ::CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, window_class.hInstance, nullptr);
  loop.owner_thread = ::GetCurrentThreadId();
  return loop.window != nullptr;
}

bool on_owner_thread(std::string_view call) {
  if (::GetCurrentThreadId() == state().owner_thread) return true;
  log_line({"wrong-thread", call});
  return false;
}

void post_later(std::function<void()> work) {
  auto* task = new std::function<void()>(std::move(work));
  // If posting fails the callback is freed here; if it succeeds, loop_procedure frees it.
  if (!::PostMessageW(state().window, run_work_message, 0, reinterpret_cast<LPARAM>(task))) {
    log_line({"post-failed", std::to_string(::GetLastError())});
    delete task;
  }
}

void every(UINT milliseconds, std::function<void()> tick) {
  auto& loop = state();
  // Pushed before SetTimer so the entry exists when the first WM_TIMER arrives; the first callback
  // gets id 1.
  loop.ticks.push_back(std::move(tick));
  ::SetTimer(loop.window, loop.ticks.size(), milliseconds, nullptr);
}

}  // namespace stand_in
