// The options the web view runtime reads when it creates the environment.
#pragma once

#include <string>

#include "shell/backend/win32/com_object.h"
#include "shell/backend/win32/webview2/environment.h"

namespace shell::win32 {

struct EnvironmentOptionValues {
  std::wstring additional_browser_arguments;
  std::wstring language;
  std::wstring target_compatible_browser_version;
  bool single_sign_on = false;
};

// What every window's environment is created with; `language` is the user's default user
// interface language as a BCP 47 tag ("en-US"), empty when the system cannot name it.
EnvironmentOptionValues program_environment_options();

// The user's default user interface language as a BCP 47 tag, or empty.
std::wstring user_default_ui_language();

// An options object answering ICoreWebView2EnvironmentOptions with `values`. Its getters hand
// out fresh CoTaskMemAlloc copies, which the runtime frees.
ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(EnvironmentOptionValues values);

}  // namespace shell::win32
