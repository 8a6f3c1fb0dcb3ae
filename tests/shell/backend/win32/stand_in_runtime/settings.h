// The web view's settings: every property keeps what the host puts and starts at the runtime's
// documented default; each put is logged.
#pragma once

#include <string>

#include "shell/backend/win32/webview2/webview2.h"
#include "tests/shell/backend/win32/stand_in_runtime/com_object.h"

namespace stand_in {

// Generates a get_/put_ pair that forwards to get_flag/put_flag with the logged call name
// "Settings.get_Name" or "Settings.put_Name", plus a private BOOL field Name_ holding the value.
// The macro ends in a private section, so anything listed after it stays private until a new
// access specifier appears.
#define STAND_IN_BOOL_PROPERTY(Name, default_value)            \
 public:                                                       \
  HRESULT STDMETHODCALLTYPE get_##Name(BOOL* value) override { \
    return get_flag("Settings.get_" #Name, Name##_, value);    \
  }                                                            \
  HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override {  \
    return put_flag("Settings.put_" #Name, Name##_, value);    \
  }                                                            \
                                                               \
 private:                                                      \
  BOOL Name##_ = default_value;

// Derives from the newest settings interface so that a single object can serve the whole chain
// that interface_for answers.
class Settings : public Object<ICoreWebView2Settings9> {
  // Every property starts TRUE except IsPasswordAutosaveEnabled and
  // IsNonClientRegionSupportEnabled, which start FALSE; a put keeps its value for later gets with
  // no other effect.
  STAND_IN_BOOL_PROPERTY(IsScriptEnabled, TRUE)
  STAND_IN_BOOL_PROPERTY(IsWebMessageEnabled, TRUE)
  STAND_IN_BOOL_PROPERTY(AreDefaultScriptDialogsEnabled, TRUE)
  STAND_IN_BOOL_PROPERTY(IsStatusBarEnabled, TRUE)
  STAND_IN_BOOL_PROPERTY(AreDevToolsEnabled, TRUE)
  STAND_IN_BOOL_PROPERTY(AreDefaultContextMenusEnabled, TRUE)
  STAND_IN_BOOL_PROPERTY(AreHostObjectsAllowed, TRUE)
  STAND_IN_BOOL_PROPERTY(IsZoomControlEnabled, TRUE)
  STAND_IN_BOOL_PROPERTY(IsBuiltInErrorPageEnabled, TRUE)
  STAND_IN_BOOL_PROPERTY(AreBrowserAcceleratorKeysEnabled, TRUE)
  STAND_IN_BOOL_PROPERTY(IsPasswordAutosaveEnabled, FALSE)
  STAND_IN_BOOL_PROPERTY(IsGeneralAutofillEnabled, TRUE)
  STAND_IN_BOOL_PROPERTY(IsPinchZoomEnabled, TRUE)
  STAND_IN_BOOL_PROPERTY(IsSwipeNavigationEnabled, TRUE)
  STAND_IN_BOOL_PROPERTY(IsReputationCheckingRequired, TRUE)
  STAND_IN_BOOL_PROPERTY(IsNonClientRegionSupportEnabled, FALSE)

 public:
  // Needed after the macro list, whose last expansion leaves the access level at private.
  HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE
  get_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS* value) override;
  HRESULT STDMETHODCALLTYPE
  put_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS value) override;

 protected:
  // Maps an IID to the interface pointer this object gives for it, or nullptr when it has none.
  void* interface_for(REFIID iid) override;

 private:
  // These are static because they touch only the field and the call name they are given; the macro
  // passes each property's own field by reference.
  static HRESULT get_flag(const char* call, BOOL stored, BOOL* value);
  static HRESULT put_flag(const char* call, BOOL& stored, BOOL value);

  // Returned until the host puts another value; it is never logged unless a put occurs.
  std::string user_agent_ = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) WebView2StandIn/120.0.0.0";
  // NONE hides no PDF toolbar items until the host puts a value.
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS hidden_pdf_items_ = COREWEBVIEW2_PDF_TOOLBAR_ITEMS_NONE;
};

#undef STAND_IN_BOOL_PROPERTY

}  // namespace stand_in
