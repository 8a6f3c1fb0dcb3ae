// The argument objects the stand-in passes to the host's event handlers. Each keeps what the
// handlers set, so the runtime side can read it back after they have run.
#pragma once

#include <functional>
#include <string>

#include "shell/backend/win32/webview2/webview2.h"
#include "tests/shell/backend/win32/stand_in_runtime/com_object.h"

namespace stand_in {

// Its two put_ methods are its only setters, and cancel_ and frame_ancestors_ are the only fields
// not taken from the constructor.
class NavigationStartingArgs : public Object<ICoreWebView2NavigationStartingEventArgs3> {
 public:
  NavigationStartingArgs(std::string uri, bool redirected, UINT64 id,
                         COREWEBVIEW2_NAVIGATION_KIND kind);
  // Any nonzero BOOL, not just TRUE, reads as cancelled; the runtime side checks it once the
  // handlers have run.
  bool cancelled() const { return cancel_ != FALSE; }

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** value) override;
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override;
  HRESULT STDMETHODCALLTYPE get_AdditionalAllowedFrameAncestors(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_AdditionalAllowedFrameAncestors(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_NavigationKind(COREWEBVIEW2_NAVIGATION_KIND* value) override;

 protected:
  void* interface_for(REFIID iid) override;

 private:
  std::string uri_;
  bool redirected_;
  UINT64 id_;
  COREWEBVIEW2_NAVIGATION_KIND kind_;
  // Starts FALSE, so cancelled() stays false until something stores a nonzero value.
  BOOL cancel_ = FALSE;
  std::string frame_ancestors_;
};

// Every value is fixed at construction and the interface has no setters, so handlers can only read
// what it holds.
class NavigationCompletedArgs : public Object<ICoreWebView2NavigationCompletedEventArgs2> {
 public:
  NavigationCompletedArgs(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status, UINT64 id);

  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* value) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override;
  HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* value) override;

 protected:
  void* interface_for(REFIID iid) override;

 private:
  bool success_;
  COREWEBVIEW2_WEB_ERROR_STATUS status_;
  UINT64 id_;
};

// Carries no state of its own.
class SourceChangedArgs : public Object<ICoreWebView2SourceChangedEventArgs> {
 public:
  HRESULT STDMETHODCALLTYPE get_IsNewDocument(BOOL* value) override;
};

// ContentLoading's arguments: the host reads nothing of them.
class ContentLoadingArgs : public Object<IUnknown> {};

// Holds only the source and JSON strings it is constructed with.
class WebMessageArgs : public Object<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  WebMessageArgs(std::string source, std::string json);

  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override;

 private:
  std::string source_;
  std::string json_;
};

// Keeps the callback it is built with. Complete, its only method, is the way a handler that took
// the deferral reaches that callback.
class Deferral : public Object<ICoreWebView2Deferral> {
 public:
  explicit Deferral(std::function<void()> on_complete);
  HRESULT STDMETHODCALLTYPE Complete() override;

 private:
  std::function<void()> on_complete_;
};

// Has no fields, so none of its answers depends on the event that produced it.
class WindowFeatures : public Object<ICoreWebView2WindowFeatures> {
 public:
  HRESULT STDMETHODCALLTYPE get_HasPosition(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_HasSize(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_Left(UINT32* value) override;
  HRESULT STDMETHODCALLTYPE get_Top(UINT32* value) override;
  HRESULT STDMETHODCALLTYPE get_Height(UINT32* value) override;
  HRESULT STDMETHODCALLTYPE get_Width(UINT32* value) override;
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayMenuBar(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayStatus(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayToolbar(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayScrollBars(BOOL* value) override;
};

// Besides the request's URI and gesture flag, it keeps what handlers may set (handled_ and
// new_window_) and two flags that finish_after_handlers and log_outcome use to time the single
// outcome line.
class NewWindowArgs : public Object<ICoreWebView2NewWindowRequestedEventArgs3> {
 public:
  NewWindowArgs(std::string uri, bool user_initiated);
  // Logs the outcome once the handlers have run, or once the deferral they took completes.
  void finish_after_handlers();

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* value) override;
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** value) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** value) override;
  HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** value) override;
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_OriginalSourceFrameInfo(ICoreWebView2FrameInfo** value) override;

 protected:
  void* interface_for(REFIID iid) override;

 private:
  void log_outcome();

  std::string uri_;
  bool user_initiated_;
  // handled_ starts FALSE and new_window_ starts empty, the state a request that no handler
  // answers leaves behind.
  BOOL handled_ = FALSE;
  ComPtr<ICoreWebView2> new_window_;
  bool deferred_ = false;
  bool finished_ = false;
};

// Only the failure kind comes from the constructor; the other getters have no stored value to
// answer from.
class ProcessFailedArgs : public Object<ICoreWebView2ProcessFailedEventArgs3> {
 public:
  explicit ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind);

  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* value) override;
  HRESULT STDMETHODCALLTYPE get_Reason(COREWEBVIEW2_PROCESS_FAILED_REASON* value) override;
  HRESULT STDMETHODCALLTYPE get_ExitCode(int* value) override;
  HRESULT STDMETHODCALLTYPE get_ProcessDescription(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE
  get_FrameInfosForFailedProcess(ICoreWebView2FrameInfoCollection** value) override;
  HRESULT STDMETHODCALLTYPE get_FailureSourceModulePath(LPWSTR* value) override;

 protected:
  void* interface_for(REFIID iid) override;

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

}  // namespace stand_in
