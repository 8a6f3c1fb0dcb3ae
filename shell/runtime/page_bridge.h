// The names by which the shell's page scripts and the backends meet.
#pragma once

#include <cstddef>
#include <string_view>

namespace shell {

// Name of the page-to-native message handler. WebKitGTK: the script message handler registered
// with a reply (`window.webkit.messageHandlers.shellIpc.postMessage(body)` resolves to the reply
// text). WebView2: messages arrive through `window.chrome.webview.postMessage(body)` and a reply
// is posted back to the page as the reply text; the reply carries the call's "id".
inline constexpr std::string_view kMessageHandlerName = "shellIpc";

// WebKitGTK with the shell's web-process module loaded: the top-level document gets a function of
// this name, `(body, resolve, reject)`, that carries the message to the shell as a user message
// named kMessageHandlerName and settles with the reply text. The shell's page script takes it and
// removes it; without it the page uses the script message handler above.
inline constexpr std::string_view kPageChannelFunctionName = "__SHELL_PAGE_CHANNEL__";

// The largest page message the shell takes, in bytes of its text. The shell's page script refuses
// to post a larger one; a backend may drop a larger one before reading it.
inline constexpr std::size_t kMaxPageMessageBytes = 4 * 1024 * 1024;

// The bridge object every page of the shell gets, and the global page API object.
inline constexpr std::string_view kBridgeObjectName = "__SHELL_IPC__";
inline constexpr std::string_view kGlobalApiObjectName = "__SHELL__";

}  // namespace shell
