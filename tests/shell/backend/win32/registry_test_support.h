// Reading back and cleaning up registry keys in tests.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace shell::win32::test {

// A REG_SZ value, or nothing when the key or value is missing or of another type.
inline std::optional<std::wstring> read_text_value(HKEY root, const std::wstring& key,
                                                   const wchar_t* name) {
  DWORD bytes = 0;
  if (::RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ | RRF_NOEXPAND, nullptr, nullptr,
                     &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring text(bytes / sizeof(wchar_t), L'\0');
  if (::RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ | RRF_NOEXPAND, nullptr, text.data(),
                     &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  text.resize(bytes / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

inline bool key_exists(HKEY root, const std::wstring& key) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  ::RegCloseKey(opened);
  return true;
}

// Deletes the key and everything below it when the scope ends.
class ScopedKeyTree {
 public:
  ScopedKeyTree(HKEY root, std::wstring key) : root_(root), key_(std::move(key)) { remove(); }
  ~ScopedKeyTree() { remove(); }
  ScopedKeyTree(const ScopedKeyTree&) = delete;
  ScopedKeyTree& operator=(const ScopedKeyTree&) = delete;
  const std::wstring& path() const { return key_; }

 private:
  void remove() { ::RegDeleteTreeW(root_, key_.c_str()), ::RegDeleteKeyW(root_, key_.c_str()); }
  HKEY root_;
  std::wstring key_;
};

// A name no other test process uses at the same time.
inline std::wstring unique_name(const wchar_t* stem) {
  return stem + std::to_wstring(::GetCurrentProcessId()) + L"-" +
         std::to_wstring(::GetTickCount64());
}

}  // namespace shell::win32::test
