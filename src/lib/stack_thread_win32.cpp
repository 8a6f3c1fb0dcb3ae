/*
 * Implements StackThread with the Windows API: start creates a thread whose stack size is a
 * reservation and passes it a heap-held Native that owns the body and the thread handle. It then
 * names the thread when the system offers that. join waits on the handle and then empties it; the
 * destructor and move assignment both call join. Failures become shell::Error values built from
 * the system's message text and a debug string.
 */
#include <windows.h>

#include <string>
#include <utility>

#include "shell/platform/win32_handles.h"
#include "src/lib/stack_thread.h"

namespace app {

struct StackThread::Native {
  std::function<void()> body;
  // Non-empty only between a successful start and join, which makes it the joinable flag.
  shell::OwnedHandle thread;
};

namespace {

// The broad kind of a system error, for the debug text.
const char* error_kind(DWORD code) {
  switch (code) {
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return "OutOfMemory";
    case ERROR_ACCESS_DENIED:
      return "PermissionDenied";
    case ERROR_INVALID_PARAMETER:
      return "InvalidInput";
    default:
      return "Uncategorized";
  }
}

shell::Error system_error(DWORD code) {
  shell::OwnedLocal<wchar_t> owned_text;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(owned_text.put()), 0, nullptr);
  // FormatMessageW allocated this buffer itself and put it in owned_text; length counts wide
  // characters, without the terminator.
  const wchar_t* text = owned_text.get();
  std::string message;
  if (length > 0 && text != nullptr) {
    // The first call sizes the UTF-8 text and the second fills it; with an explicit length, no
    // terminator is written.
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr,
                                    nullptr);
    message.resize(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), message.data(), bytes, nullptr,
                        nullptr);
    // System messages end in a line break, which is removed here.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
      message.pop_back();
    }
  }
  // This is the fallback when the system has no text for the code or the conversion produced
  // nothing.
  if (message.empty()) message = "system error";
  std::string debug = "Os { code: " + std::to_string(code) + ", kind: " + error_kind(code) +
                      ", message: \"" + message + "\" }";
  return shell::Error(std::move(message), std::move(debug));
}

DWORD WINAPI run_body(void* native) {
  static_cast<StackThread::Native*>(native)->body();
  return 0;
}

// SetThreadDescription exists from Windows 10 1607 on; older systems keep the thread unnamed.
void name_thread(HANDLE thread, const std::string& name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  // The function is looked up at run time, so the program still starts on systems where it does
  // not exist.
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return;
  auto set_description = reinterpret_cast<SetDescription>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
  if (set_description == nullptr) return;
  std::wstring wide(name.begin(), name.end());  // the names are ASCII
  (void)set_description(thread, wide.c_str());
}

}  // namespace

std::expected<StackThread, shell::Error> StackThread::start(const ThreadOptions& options,
                                                            std::function<void()> body) {
  auto native = std::make_unique<Native>();
  native->body = std::move(body);
  // Without STACK_SIZE_PARAM_IS_A_RESERVATION, the size would be the initial commit rather than
  // the reserve.
  native->thread.reset(CreateThread(nullptr, options.stack_size, run_body, native.get(),
                                    STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  // CreateThread returns null on failure; GetLastError is read at once, before other calls can
  // change it.
  if (!native->thread) return std::unexpected(system_error(GetLastError()));
  // The thread is already running by the time it is named.
  name_thread(native->thread.get(), options.name);
  return StackThread(std::move(native));
}

void StackThread::join() {
  if (native_ && native_->thread) {
    // Blocks with no time limit until the body returns.
    WaitForSingleObject(native_->thread.get(), INFINITE);
    native_->thread.reset();
  }
}

StackThread::StackThread(std::unique_ptr<Native> native) : native_(std::move(native)) {}
StackThread::StackThread(StackThread&&) noexcept = default;
StackThread& StackThread::operator=(StackThread&& other) noexcept {
  if (this != &other) {
    join();
    native_ = std::move(other.native_);
  }
  return *this;
}
StackThread::~StackThread() {
  join();
}

}  // namespace app
