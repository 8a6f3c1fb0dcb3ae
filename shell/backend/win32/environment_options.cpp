/*
 * Implements the options object the web view runtime queries when it creates the environment.
 * Values live in one EnvironmentOptionValues: each getter copies its field into CoTaskMemAlloc
 * memory, and each setter overwrites it. program_environment_options builds the values for every
 * window, with the language taken from user_default_ui_language.
 */
#include "shell/backend/win32/environment_options.h"

#include <cstring>
#include <new>

namespace shell::win32 {

namespace {

// The size includes the terminator: "en-US" takes 6 wide characters, 12 bytes. *out is set before
// the null check, so on failure the caller receives null.
HRESULT copy_out(const std::wstring& text, LPWSTR* out) {
  if (out == nullptr) return E_POINTER;
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* copy = static_cast<wchar_t*>(::CoTaskMemAlloc(bytes));
  *out = copy;
  if (copy == nullptr) return E_OUTOFMEMORY;
  std::memcpy(copy, text.c_str(), bytes);
  return S_OK;
}

// A null string is stored as empty instead of failing.
HRESULT copy_in(LPCWSTR text, std::wstring& into) {
  into = text != nullptr ? text : L"";
  return S_OK;
}

// Each get/put pair reads or writes one field of values_.
class EnvironmentOptions final : public ComObject<ICoreWebView2EnvironmentOptions> {
 public:
  explicit EnvironmentOptions(EnvironmentOptionValues values) : values_(std::move(values)) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return copy_out(values_.additional_browser_arguments, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    return copy_in(value, values_.additional_browser_arguments);
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
    return copy_out(values_.language, value);
  }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    return copy_in(value, values_.language);
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copy_out(values_.target_compatible_browser_version, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    return copy_in(value, values_.target_compatible_browser_version);
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (allow == nullptr) return E_POINTER;
    *allow = values_.single_sign_on ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    values_.single_sign_on = allow != FALSE;
    return S_OK;
  }

 private:
  EnvironmentOptionValues values_;
};

}  // namespace

std::wstring user_default_ui_language() {
  // Combines the user's UI language identifier with the default sort order.
  const LCID locale = MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT);
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const int length = ::LCIDToLocaleName(locale, name, LOCALE_NAME_MAX_LENGTH, 0);
  // LCIDToLocaleName's count includes the terminating null: "en-US" returns 6, giving 5
  // characters. A result of 0 (failure) or 1 gives an empty string.
  return length > 1 ? std::wstring(name, static_cast<std::size_t>(length - 1)) : std::wstring();
}

// Fields in declaration order: browser arguments, language, target runtime version, and single
// sign-on off.
EnvironmentOptionValues program_environment_options() {
  return {
      L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
      L"--autoplay-policy=no-user-gesture-required",
      user_default_ui_language(),
      L"145.0.3800.47",
      false,
  };
}

// With nothrow new, a failed allocation leaves the returned pointer null.
ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(EnvironmentOptionValues values) {
  return ComPtr<ICoreWebView2EnvironmentOptions>(new (std::nothrow)
                                                     EnvironmentOptions(std::move(values)));
}

}  // namespace shell::win32
