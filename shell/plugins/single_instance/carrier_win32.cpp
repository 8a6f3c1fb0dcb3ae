// Windows: a named mutex identifier + "-sim" decides who runs first; the running instance keeps
// a hidden zero-size message window (class identifier + "-sic", title identifier + "-siw") that
// later launches find and send WM_COPYDATA to.
#include <windows.h>

#include <string>
#include <thread>

#include "shell/platform/win32_handles.h"
#include "shell/plugins/single_instance/carrier.h"
#include "shell/web/utf.h"

namespace shell::single_instance {
namespace {

using web::wide_from_utf8;

// Formats the message with GetLastError, so it must be called before any other call that could
// change the thread's last error.
Error system_error(const std::string& what) {
  return Error(what + ": system error " + std::to_string(::GetLastError()));
}

// What the message window holds: set on WM_CREATE, freed on WM_DESTROY.
struct WindowRecord {
  HandoverHandler handler;
};

// Gives the record stored on WM_CREATE. It is null before that message and after WM_DESTROY, and
// the WM_COPYDATA branch checks for that.
WindowRecord* record_of(HWND window) {
  return reinterpret_cast<WindowRecord*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK handover_window_procedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
  switch (message) {
    // lpCreateParams is the WindowRecord passed as the last argument of CreateWindowExW; storing
    // it here makes it reachable from every later message.
    case WM_CREATE: {
      const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
      return 0;
    }
    case WM_DESTROY:
      // The window owns the record: it is freed here and the slot is cleared, so a message that
      // arrives afterwards finds null.
      delete record_of(window);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return 0;
    // Answers 1 in every case, even for an unknown message identifier or a missing record, so the
    // sender's SendMessageTimeoutW reports the hand-over as answered. The handler runs before that
    // answer goes back.
    case WM_COPYDATA: {
      const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      WindowRecord* record = record_of(window);
      if (copy == nullptr || record == nullptr) return 1;
      // A null lpData is read as empty data, whatever cbData says.
      const std::string_view data =
          copy->lpData == nullptr
              ? std::string_view()
              : std::string_view(static_cast<const char*>(copy->lpData), copy->cbData);
      if (auto handover = decode_handover(static_cast<std::uint32_t>(copy->dwData), data)) {
        if (record->handler) record->handler(std::move(*handover));
      }
      return 1;
    }
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

class MessageWindowInstance final : public RunningInstance {
 public:
  MessageWindowInstance(OwnedHandle mutex, std::wstring window_class, OwnedWindow window)
      : mutex_(std::move(mutex)),
        window_class_(std::move(window_class)),
        window_(std::move(window)) {}
  // The window is destroyed first, which sends WM_DESTROY and frees the record, because
  // UnregisterClassW fails while a window of the class still exists.
  ~MessageWindowInstance() override {
    window_.reset();
    ::UnregisterClassW(window_class_.c_str(), ::GetModuleHandleW(nullptr));
  }

 private:
  OwnedHandle mutex_;  // released last: the window is gone before another launch can be first
  std::wstring window_class_;
  OwnedWindow window_;
};

std::expected<OwnedWindow, Error> create_message_window(const std::wstring& window_class,
                                                        const std::wstring& title,
                                                        HandoverHandler handler) {
  const HINSTANCE module = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW description{};
  description.cbSize = sizeof description;
  description.lpfnWndProc = handover_window_procedure;
  description.hInstance = module;
  description.lpszClassName = window_class.c_str();
  // A class already registered in this process is reused rather than treated as an error.
  if (::RegisterClassExW(&description) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return std::unexpected(system_error("cannot register the single-instance window class"));
  }

  auto record = std::make_unique<WindowRecord>(WindowRecord{std::move(handler)});
  // The zero size and the no-activation, click-through and tool-window styles keep it out of sight
  // and off the taskbar. Later launches find it with FindWindowW by class and title alone.
  OwnedWindow window(::CreateWindowExW(
      WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW, window_class.c_str(),
      title.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, module, record.get()));
  if (!window) return std::unexpected(system_error("cannot create the single-instance window"));
  // Until this point the unique_ptr frees the record if creation fails.
  record.release();  // the window frees it on WM_DESTROY
  ::SetWindowLongPtrW(window.get(), GWL_STYLE, WS_POPUP | WS_VISIBLE);
  return window;
}

}  // namespace

std::expected<Claim, Error> claim_instance(const InstanceNames& names, PostToMain /*post*/,
                                           HandoverHandler handler) {
  // The window procedure runs on the thread that created the window, the main thread, so the
  // handler is called directly and `post` is not needed.
  ::SetLastError(ERROR_SUCCESS);
  // Created already owned. When the name exists, the call still returns a handle but sets
  // ERROR_ALREADY_EXISTS, which is why the last error is cleared first. A failed creation sets a
  // different error, so this launch goes on as the first.
  OwnedHandle mutex(::CreateMutexW(nullptr, TRUE, wide_from_utf8(names.mutex).c_str()));
  if (::GetLastError() == ERROR_ALREADY_EXISTS) return Claim{Role::Later, nullptr};

  std::wstring window_class = wide_from_utf8(names.window_class);
  auto window =
      create_message_window(window_class, wide_from_utf8(names.window_title), std::move(handler));
  if (!window) return std::unexpected(window.error());
  return Claim{Role::First, std::make_unique<MessageWindowInstance>(
                                std::move(mutex), std::move(window_class), std::move(*window))};
}

HandoverOutcome hand_over(const InstanceNames& names, std::string_view data) {
  const std::wstring window_class = wide_from_utf8(names.window_class);
  const std::wstring title = wide_from_utf8(names.window_title);
  HWND window = nullptr;
  // The first look is immediate and each later one follows a 25 ms pause. With 40 attempts, a
  // launch waits about 975 ms (39 pauses) for a starting instance's window before giving up with
  // NotFound.
  for (int attempt = 0; attempt < LOOKUP_ATTEMPTS; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(LOOKUP_INTERVAL);
    window = ::FindWindowW(window_class.c_str(), title.c_str());
    if (window != nullptr) break;
  }
  if (window == nullptr) return HandoverOutcome::NotFound;

  DWORD process_id = 0;
  ::GetWindowThreadProcessId(window, &process_id);
  // Lets the running instance's process bring its window to the foreground while it handles the
  // hand-over.
  if (process_id != 0) ::AllowSetForegroundWindow(process_id);

  COPYDATASTRUCT copy{};
  copy.dwData = HANDOVER_MESSAGE;
  copy.cbData = static_cast<DWORD>(data.size());
  copy.lpData = const_cast<char*>(data.data());
  DWORD_PTR result = 0;
  // Blocks until the window procedure returns or SEND_TIMEOUT (10 s) passes. Zero means a time-out
  // or a failure, both reported as NoAnswer.
  const LRESULT sent =
      ::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_NORMAL,
                            static_cast<UINT>(SEND_TIMEOUT.count()), &result);
  return sent != 0 ? HandoverOutcome::Answered : HandoverOutcome::NoAnswer;
}

}  // namespace shell::single_instance
