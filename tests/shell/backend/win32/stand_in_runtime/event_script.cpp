/*
 * Turns the test's script file into events. ScriptReader follows the file named by
 * WEBVIEW2_STAND_IN_SCRIPT and returns whole lines, parse_script_line splits each line on raw tabs
 * into a kind and fields, and unescaped undoes escapes inside each field. Between calls the reader
 * keeps a byte offset and any unterminated tail, so a line the test is still writing is returned
 * once, when its newline arrives.
 */
#include "tests/shell/backend/win32/stand_in_runtime/event_script.h"

#include <windows.h>

#include "shell/platform/win32_handles.h"

namespace stand_in {

// A backslash before t, r or n becomes that control character. Before any other character the
// backslash is dropped and the character kept, so a doubled backslash yields one. A backslash at
// the very end stays as it is. Example: the four characters a, backslash, t, b give a, tab, b.
std::string unescaped(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    switch (field[++i]) {
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      default:
        out += field[i];
    }
  }
  return out;
}

std::optional<ScriptEvent> parse_script_line(std::string_view line) {
  // Drops a trailing CR so files written with CRLF endings parse the same.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line.front() == '#') return std::nullopt;
  std::vector<std::string> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    // When no tab is left, tab - start is huge and substr clamps it to the rest of the line.
    // Splitting happens before unescaping, so an escaped tab never splits, and a trailing tab
    // gives a final empty field.
    fields.push_back(unescaped(line.substr(start, tab - start)));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  // The loop always pushes at least one field, so front() is valid. Example: redirect, tab, a,
  // tab, b gives kind redirect and fields a and b.
  ScriptEvent event{std::move(fields.front()), {}};
  fields.erase(fields.begin());
  event.fields = std::move(fields);
  return event;
}

std::vector<std::string> ScriptReader::read_new_lines() {
  wchar_t path[MAX_PATH];
  // With the variable unset there are no lines, and offset_ stays where it was for later calls.
  if (::GetEnvironmentVariableW(L"WEBVIEW2_STAND_IN_SCRIPT", path, MAX_PATH) == 0) return {};
  // Reopened on each call and shared for writing so the test can keep appending; a file that
  // doesn't exist yet also yields nothing.
  const shell::OwnedHandle file(::CreateFileW(path, GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {};
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(offset_);
  ::SetFilePointerEx(file.get(), position, nullptr, FILE_BEGIN);
  char buffer[65536];
  DWORD got = 0;
  // Reads from the saved offset until ReadFile reports zero bytes at end of file.
  while (::ReadFile(file.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) {
    partial_.append(buffer, got);
    offset_ += got;
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(partial_.substr(start, end - start));
  }
  // Keeps the text after the last newline for the next call, and CRs are left for
  // parse_script_line. Example: buffered a, newline, b returns a and keeps b.
  partial_.erase(0, start);
  return lines;
}

}  // namespace stand_in
