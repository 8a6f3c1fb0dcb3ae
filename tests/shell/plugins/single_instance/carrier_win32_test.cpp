// The Windows hand-over between real processes under the Win32 message loop: a named mutex
// decides the running instance, later launches find its message window, send WM_COPYDATA and
// always exit with 0.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/platform/win32_handles.h"
#include "shell/web/utf.h"

using shell::OwnedHandle;

namespace {

// UTF-8 bytes of U+FFFD, the replacement character that the records show in place of text that
// cannot be converted, such as the lone surrogate below.
const std::string FFFD = "\xEF\xBF\xBD";

using shell::web::utf8_from_wide;
using shell::web::wide_from_utf8;

// GetModuleFileNameW returns the number of characters it copied, so resizing to that count drops
// the unused tail of the buffer; the host executable is looked for in this folder.
std::filesystem::path this_folder() {
  std::wstring buffer(MAX_PATH, L'\0');
  buffer.resize(::GetModuleFileNameW(nullptr, buffer.data(), MAX_PATH));
  return std::filesystem::path(buffer).parent_path();
}

// One argument as the system's command-line splitter reads it back.
std::wstring command_line_word(std::wstring_view argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// A file that does not exist gives no lines, because the stream fails on its first getline.
std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// The children are started with a null environment, so they inherit the variables that SetUp sets
// on this process. Each test gets its own folder and identifier.
class WindowsHandover : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    // The process id and the test name keep the folders of concurrent runs and of tests in one run
    // apart.
    folder_ = std::filesystem::path(temp) /
              ("si-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_ / "work");
    // Tests of one run share a Wine prefix: a name of its own keeps this one apart.
    identifier_ = "in.pellary.test-" + std::to_string(::GetCurrentProcessId());
    ::SetEnvironmentVariableW(L"SI_IDENTIFIER", wide_from_utf8(identifier_).c_str());
    ::SetEnvironmentVariableW(L"SI_RECORD", (folder_ / "handovers.jsonl").c_str());
    ::SetEnvironmentVariableW(L"SI_TRACE", (folder_ / "trace").c_str());
    ::SetEnvironmentVariableW(L"SI_READY", (folder_ / "ready").c_str());
  }
  // Any started process still running is killed with code 99 before the folder is removed. The
  // error_code overload keeps remove_all from throwing.
  void TearDown() override {
    for (OwnedHandle& process : started_) ::TerminateProcess(process.get(), 99);
    started_.clear();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // The host's own quoted path comes first, which is why each record's args begin with it.
  HANDLE start(const std::vector<std::wstring>& arguments) {
    std::wstring command_line = command_line_word(host_.wstring());
    for (const std::wstring& argument : arguments)
      command_line += L" " + command_line_word(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const std::wstring work = (folder_ / "work").wstring();
    // CreateProcessW may write into the command-line buffer, so it gets the string's mutable data.
    // The child runs in folder_/work, which the records report as cwd.
    if (!::CreateProcessW(host_.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          work.c_str(), &startup, &process)) {
      ADD_FAILURE() << "cannot start the host: " << ::GetLastError();
      return nullptr;
    }
    ::CloseHandle(process.hThread);
    // started_ owns the process handle until TearDown, so the raw handle returned stays valid for
    // exit_code.
    started_.emplace_back(process.hProcess);
    return process.hProcess;
  }
  // The exit code, or -1 when the process did not end within a generous bound.
  static long exit_code(HANDLE process) {
    // 120'000 ms is two minutes. A null handle from a failed start gives -1 as well.
    if (process == nullptr || ::WaitForSingleObject(process, 120'000) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    return static_cast<long>(code);
  }
  HANDLE start_first() {
    HANDLE process = start({});
    // Up to 12,000 waits of 10 ms each, about two minutes. The wait on the process doubles as the
    // sleep.
    for (int i = 0; i < 12'000 && !std::filesystem::exists(folder_ / "ready"); ++i) {
      if (::WaitForSingleObject(process, 10) == WAIT_OBJECT_0) break;  // ended early
    }
    EXPECT_TRUE(std::filesystem::exists(folder_ / "ready"));
    return process;
  }
  // The class and title are the identifier with the "-sic" and "-siw" suffixes.
  HWND message_window() const {
    return ::FindWindowW(wide_from_utf8(identifier_ + "-sic").c_str(),
                         wide_from_utf8(identifier_ + "-siw").c_str());
  }
  std::vector<nlohmann::json> records() const {
    std::vector<nlohmann::json> parsed;
    for (const std::string& line : read_lines(folder_ / "handovers.jsonl")) {
      parsed.push_back(nlohmann::json::parse(line));
    }
    return parsed;
  }

  std::filesystem::path folder_;
  std::filesystem::path host_ = this_folder() / "single_instance_host.exe";
  std::string identifier_;
  std::vector<OwnedHandle> started_;
};

// Acts as a later launch of another kind by sending WM_COPYDATA straight to the window.
// SendMessageTimeoutW returns zero on failure or timeout, which is mapped to -1; otherwise the
// window procedure's result is passed back.
LRESULT send_copy_data(HWND window, ULONG_PTR message_id, std::string_view data) {
  COPYDATASTRUCT copy{};
  copy.dwData = message_id;
  copy.cbData = static_cast<DWORD>(data.size());
  copy.lpData = const_cast<char*>(data.data());
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_NORMAL,
                             10'000, &result)) {
    return -1;
  }
  return static_cast<LRESULT>(result);
}

TEST_F(WindowsHandover, LaterLaunchesHandOverThroughTheMessageWindowAndExitWithZero) {
  HANDLE first = start_first();
  HWND window = message_window();
  ASSERT_NE(window, nullptr);
  // The window must be a visible popup with no caption, and must have zero size, so it never shows
  // or takes focus.
  const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_EQ(style & (WS_POPUP | WS_VISIBLE | WS_CAPTION), WS_POPUP | WS_VISIBLE);
  const LONG_PTR extended = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW;
  EXPECT_EQ(::GetWindowLongPtrW(window, GWL_EXSTYLE) & extended, extended);
  RECT rect{};
  ::GetWindowRect(window, &rect);
  EXPECT_EQ(rect.right - rect.left, 0);
  EXPECT_EQ(rect.bottom - rect.top, 0);

  // 0xD800 is a high surrogate with no low surrogate after it, so it cannot become UTF-8 and is
  // recorded as a, FFFD, b.
  const std::wstring lone_surrogate{L'a', wchar_t{0xD800}, L'b'};
  EXPECT_EQ(exit_code(start({L"in.pellary.dealer://auth?code=abc", L"", lone_surrogate})), 0);
  // Message 1542 is the bar form. The 23 bytes include "\0ignored", which decoding drops at the
  // NUL, so this records cwd C:\old and args p.exe, x, "".
  EXPECT_EQ(send_copy_data(window, 1542, std::string("C:\\old|p.exe|x|\0ignored", 23)), 1);
  // Id 7 is not a hand-over: the window still answers 1, but nothing is recorded, so only three
  // records exist.
  EXPECT_EQ(send_copy_data(window, 7, "C:\\other"), 1);
  EXPECT_EQ(exit_code(start({L"--quit"})), 0);
  EXPECT_EQ(exit_code(first), 0);

  const auto received = records();
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0]["cwd"], utf8_from_wide((folder_ / "work").wstring()));
  EXPECT_EQ(received[0]["args"],
            nlohmann::json::array({utf8_from_wide(host_.wstring()),
                                   "in.pellary.dealer://auth?code=abc", "", "a" + FFFD + "b"}));
  EXPECT_EQ(received[0]["main_thread"], true);
  EXPECT_EQ(received[1]["cwd"], "C:\\old");
  EXPECT_EQ(received[1]["args"], nlohmann::json::array({"p.exe", "x", ""}));
  EXPECT_EQ(received[2]["args"],
            nlohmann::json::array({utf8_from_wide(host_.wstring()), "--quit"}));
  // Only the running instance got past "single-instance" to the next facility's set-up.
  EXPECT_EQ(read_lines(folder_ / "trace").size(), 1u);
}

// A mutex named identifier-sim is held with initial ownership, so the launch sees a running
// instance but finds no window.
TEST_F(WindowsHandover, LaterLaunchGivesUpWithZeroWhenTheMutexHasNoWindow) {
  // This test holds the mutex as an instance that never gets to create its window.
  OwnedHandle mutex(::CreateMutexW(nullptr, TRUE, wide_from_utf8(identifier_ + "-sim").c_str()));
  ASSERT_TRUE(mutex);
  EXPECT_EQ(exit_code(start({L"in.pellary.dealer://lost"})), 0);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "ready"));
  EXPECT_TRUE(read_lines(folder_ / "trace").empty());
}

}  // namespace
