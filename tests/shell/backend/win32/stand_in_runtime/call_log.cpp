#include "tests/shell/backend/win32/stand_in_runtime/call_log.h"

#include <cstdio>
#include <cstring>

namespace stand_in {

namespace {

// Escapes only the four characters the log format reserves: a field holding a, tab, b comes out as
// the four characters a, backslash, t, b, so it cannot split into two fields or two lines.
std::string escaped(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (char c : field) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

HANDLE log_file() {
  // Opened once and kept for the life of the process; every line is one appending write, so a
  // reader outside Wine never sees half a line.
  static HANDLE file = [] {
    wchar_t path[MAX_PATH];
    // Zero means the variable is unset; INVALID_HANDLE_VALUE is then cached in the static, so
    // logging stays off for the rest of the process.
    if (::GetEnvironmentVariableW(L"WEBVIEW2_STAND_IN_LOG", path, MAX_PATH) == 0) {
      return INVALID_HANDLE_VALUE;
    }
    // OPEN_ALWAYS creates the file or keeps the lines already in it, FILE_APPEND_DATA makes each
    // write land at the end, and the share flags let readers and other writers keep the file open.
    return ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }();
  return file;
}

}  // namespace

void log_line(std::initializer_list<std::string_view> fields) {
  std::string line;
  for (auto field : fields) {
    // A tab goes before every field but the first, so the fields a and b become a, tab, b and then
    // a line feed.
    if (!line.empty()) line += '\t';
    line += escaped(field);
  }
  line += '\n';
  HANDLE file = log_file();
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

std::string utf8(const wchar_t* text) {
  if (text == nullptr) return "(null)";
  const int length = static_cast<int>(std::wcslen(text));
  // A zero length makes the conversion call fail, so an empty string is returned directly.
  if (length == 0) return {};
  // The first conversion call, with no buffer, returns the byte count needed; the second fills a
  // string of exactly that size. The explicit length means no terminator is converted.
  std::string out(static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr,
                                                                 0, nullptr, nullptr)),
                  '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), static_cast<int>(out.size()), nullptr,
                        nullptr);
  return out;
}

std::wstring utf16(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  std::wstring out(
      static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0)),
      L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), static_cast<int>(out.size()));
  return out;
}

wchar_t* task_mem_copy(std::string_view text) {
  const std::wstring wide = utf16(text);
  // One extra wchar_t holds the terminator; a null result from the allocator is returned
  // unchanged.
  auto* copy = static_cast<wchar_t*>(::CoTaskMemAlloc((wide.size() + 1) * sizeof(wchar_t)));
  if (copy != nullptr) std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  return copy;
}

std::string hresult_text(HRESULT result) {
  char text[16];
  // Prints the 32-bit value as eight hex digits, so E_INVALIDARG appears as 0x80070057.
  std::snprintf(text, sizeof(text), "0x%08lx", static_cast<unsigned long>(result));
  return text;
}

}  // namespace stand_in
