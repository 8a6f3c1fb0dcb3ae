// The environment the export hands to the host: makes controllers, later.
#pragma once

#include <string>

#include "shell/backend/win32/webview2/webview2.h"
#include "tests/shell/backend/win32/stand_in_runtime/com_object.h"

namespace stand_in {

// Answers only ICoreWebView2Environment. It holds the version string given at construction and the
// handlers added for the new-version event.
class Environment : public Object<ICoreWebView2Environment> {
 public:
  explicit Environment(std::string version);

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) override;
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE
  add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler* handler,
                                 EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE
  remove_NewBrowserVersionAvailable(EventRegistrationToken token) override;

 private:
  // Kept in UTF-8 and converted to UTF-16 on each get_BrowserVersionString call.
  std::string version_;
  Handlers<ICoreWebView2NewBrowserVersionAvailableEventHandler> new_version_;
};

}  // namespace stand_in
