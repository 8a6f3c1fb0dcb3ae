/*
 * Writes a per-user URL scheme into the registry and finds the running program's path to point it
 * at. create_key and set_text_value wrap the two registry calls and turn a failing status into an
 * Error. write_url_scheme_registration chains them and returns at the first failure, with OwnedKey
 * closing each key it opened.
 */
#include "shell/backend/win32/url_scheme_registration.h"

#include <windows.h>

#include "shell/backend/win32/system_error.h"
#include "shell/platform/win32_handles.h"
#include "shell/web/utf.h"

namespace shell::win32 {

namespace {

std::expected<OwnedKey, Error> create_key(HKEY parent, const std::wstring& path) {
  HKEY key = nullptr;
  // RegCreateKeyExW opens the key if it already exists, so registering twice reuses it.
  const LSTATUS status =
      ::RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return std::unexpected(system_error("RegCreateKeyExW", status));
  return OwnedKey(key);
}

std::expected<void, Error> set_text_value(HKEY key, const wchar_t* name, const std::wstring& data) {
  // The size counts the terminating null: "ab" gives (2 + 1) * 2 = 6 bytes.
  const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
  const LSTATUS status =
      ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), bytes);
  if (status != ERROR_SUCCESS) return std::unexpected(system_error("RegSetValueExW", status));
  return {};
}

}  // namespace

std::wstring without_extended_length_prefix(std::wstring path) {
  constexpr std::wstring_view prefix = L"\\\\?\\";
  if (path.starts_with(prefix)) path.erase(0, prefix.size());
  return path;
}

std::expected<std::wstring, Error> running_program_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::unexpected(last_system_error("GetModuleFileNameW"));
    // A truncated path fills the buffer and returns its size, so only a shorter length means the
    // path is complete.
    if (length < buffer.size()) {
      buffer.resize(length);
      return without_extended_length_prefix(std::move(buffer));
    }
    // Sizes go 260, 520 and so on up to 33280; a path still cut short at that size ends in
    // ERROR_INSUFFICIENT_BUFFER.
    if (buffer.size() >= 32768)
      return std::unexpected(system_error("GetModuleFileNameW", ERROR_INSUFFICIENT_BUFFER));
    buffer.resize(buffer.size() * 2);
  }
}

std::expected<void, Error> write_url_scheme_registration(std::string_view scheme,
                                                         std::string_view identifier,
                                                         const std::wstring& program_path) {
  const std::wstring key_path = L"Software\\Classes\\" + web::wide_from_utf8(scheme);
  auto key = create_key(HKEY_CURRENT_USER, key_path);
  if (!key) return std::unexpected(key.error());
  if (auto set = set_text_value(key->get(), nullptr,
                                L"URL:" + web::wide_from_utf8(identifier) + L" protocol");
      !set) {
    return set;
  }
  // The empty "URL Protocol" value is what marks the key as a URL scheme.
  if (auto set = set_text_value(key->get(), L"URL Protocol", L""); !set) return set;

  auto icon_key = create_key(key->get(), L"DefaultIcon");
  if (!icon_key) return std::unexpected(icon_key.error());
  if (auto set = set_text_value(icon_key->get(), nullptr, program_path + L",0"); !set) return set;

  auto command_key = create_key(key->get(), L"shell\\open\\command");
  if (!command_key) return std::unexpected(command_key.error());
  // The path is quoted so spaces in it survive, and %1 is replaced by the address being opened.
  return set_text_value(command_key->get(), nullptr, L"\"" + program_path + L"\" \"%1\"");
}

}  // namespace shell::win32
