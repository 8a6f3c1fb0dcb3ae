// Helps the start-up tests from the Windows side:
//   test_tool dialog-texts TITLE   waits up to 20 s for a top-level window titled TITLE, then
//   prints
//                                  "class|text" for it and for each window inside it.
//   test_tool start-extended PATH  starts PATH through its "\\?\" form with no arguments, waits,
//                                  and prints the exit code in hexadecimal.
//   test_tool make-volatile-key KEY  creates KEY below HKEY_CURRENT_USER as a volatile key.
//   test_tool record FILE TEXT     writes TEXT to FILE (a stand-in for a URL handler).
//   test_tool append FILE TEXT     adds TEXT and a line break to FILE (a handler that records
//                                  every call).
//   test_tool focus TITLE          prints "class|text" of the window that has the keyboard focus in
//                                  the thread of the top-level window titled TITLE.
//   test_tool ui-language          prints the user's default user-interface language (e.g. en-US).
//   test_tool client-size TITLE    prints "width height" of the client area of the top-level
//                                  window titled TITLE.
#include <windows.h>

#include <cstdio>
#include <string>

#include "shell/web/utf.h"

namespace {

std::string window_line(HWND window) {
  wchar_t class_name[256] = {};
  ::GetClassNameW(window, class_name, 256);
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return shell::web::utf8_from_wide(class_name) + "|" + shell::web::utf8_from_wide(text);
}

BOOL CALLBACK print_child(HWND child, LPARAM) {
  std::printf("%s\n", window_line(child).c_str());
  return TRUE;
}

int dialog_texts(const std::wstring& title) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (HWND dialog = ::FindWindowW(nullptr, title.c_str())) {
      std::printf("%s\n", window_line(dialog).c_str());
      ::EnumChildWindows(dialog, &print_child, 0);
      return 0;
    }
    ::Sleep(100);
  }
  return 1;
}

int start_extended(const std::wstring& path) {
  const std::wstring extended = L"\\\\?\\" + path;
  std::wstring command_line = L"\"" + path + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(extended.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
    return 2;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  std::printf("0x%08lx\n", static_cast<unsigned long>(code));
  return 0;
}

int make_volatile_key(const std::wstring& path) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return 1;
  }
  ::RegCloseKey(key);
  return 0;
}

int record(const char* file, const char* text) {
  std::FILE* out = std::fopen(file, "wb");
  if (out == nullptr) return 1;
  std::fputs(text, out);
  return std::fclose(out) == 0 ? 0 : 1;
}

int append(const char* file, const char* text) {
  std::FILE* out = std::fopen(file, "ab");
  if (out == nullptr) return 1;
  std::fprintf(out, "%s\n", text);
  return std::fclose(out) == 0 ? 0 : 1;
}

int client_size(const std::wstring& title) {
  HWND window = ::FindWindowW(nullptr, title.c_str());
  RECT client{};
  if (window == nullptr || !::GetClientRect(window, &client)) return 1;
  std::printf("%ld %ld\n", client.right - client.left, client.bottom - client.top);
  return 0;
}

int focus(const std::wstring& title) {
  HWND window = ::FindWindowW(nullptr, title.c_str());
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (window == nullptr ||
      !::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) {
    return 1;
  }
  std::printf("%s\n", info.hwndFocus != nullptr ? window_line(info.hwndFocus).c_str() : "");
  return 0;
}

int ui_language() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (::LCIDToLocaleName(MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT), name,
                         LOCALE_NAME_MAX_LENGTH, 0) == 0) {
    return 1;
  }
  std::printf("%s\n", shell::web::utf8_from_wide(name).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "record") return record(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "append") return append(argv[2], argv[3]);
  if (argc == 2 && std::string(argv[1]) == "ui-language") return ui_language();
  if (argc != 3) return 64;
  const std::string command = argv[1];
  const std::wstring argument = shell::web::wide_from_utf8(argv[2]);
  if (command == "dialog-texts") return dialog_texts(argument);
  if (command == "start-extended") return start_extended(argument);
  if (command == "make-volatile-key") return make_volatile_key(argument);
  if (command == "client-size") return client_size(argument);
  if (command == "focus") return focus(argument);
  return 64;
}
