// Our declarations of the WebView2 interfaces the host uses or a runtime must answer: complete
// vtables in slot order, with identifiers available as webview2::iid<Interface>.
#pragma once

#include "shell/backend/win32/webview2/controller.h"
#include "shell/backend/win32/webview2/core.h"
#include "shell/backend/win32/webview2/environment.h"
#include "shell/backend/win32/webview2/event_args.h"
#include "shell/backend/win32/webview2/handlers.h"
#include "shell/backend/win32/webview2/types.h"
