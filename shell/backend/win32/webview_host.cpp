/*
 * Hosts a WebView2 web view inside a shell window. start_webview fills a shared HostState and
 * begins an asynchronous build: the environment, then the controller, then settings, event
 * handlers and init scripts, and finally the first navigation. Every runtime callback holds only a
 * weak reference and the build number it belongs to, so completions for a closed window or a
 * replaced build are dropped. WebviewContent owns the state, forwards size, move and focus
 * messages to the controller, queues scripts until loading starts, and closes the view. Page
 * messages go to the shell's handler, and each reply returns only to the document that asked, on
 * the main thread.
 */
#include "shell/backend/win32/webview_host.h"

#include <cstdio>
#include <deque>
#include <thread>
#include <vector>

#include "shell/backend/win32/com_object.h"
#include "shell/backend/win32/environment_options.h"
#include "shell/backend/win32/webview2/webview2.h"
#include "shell/platform/fatal.h"
#include "shell/platform/win32_handles.h"
#include "shell/runtime/page_bridge.h"
#include "shell/web/url.h"
#include "shell/web/utf.h"

namespace shell::win32 {

namespace {

// Scripts evaluated before the first document; the shell only sends a few events that early.
constexpr std::size_t most_waiting_scripts = 256;

// Prints the code as eight upper-case hex digits; for example, E_OUTOFMEMORY becomes "HRESULT
// 0x8007000E". With the 18-character prefix this fits easily in 32 bytes.
std::string hresult_text(HRESULT result) {
  char text[32];
  std::snprintf(text, sizeof text, "HRESULT 0x%08lX", static_cast<unsigned long>(result));
  return text;
}

// Takes ownership before reading, so the runtime's string is freed on every path; a null pointer
// gives an empty string.
std::string take_text(LPWSTR text) {
  OwnedCoTaskText owned(text);
  return text != nullptr ? web::utf8_from_wide(text) : std::string();
}

// WebviewContent holds the only strong reference, and runtime callbacks lock a weak one. Once the
// content is destroyed, a late callback finds nothing and returns.
struct HostState : std::enable_shared_from_this<HostState> {
  HWND window = nullptr;
  std::string label;
  std::string address;  // loaded when a build completes
  // Already wrapped by top_frame_only and widened; every build adds all of them again.
  std::vector<std::wstring> scripts;
  std::function<bool(const web::Url&)> on_navigation;
  bool zoom_hotkeys = false;
  // Held in a shared pointer, so the handler can be copied before a call and stay alive even if
  // that call closes the window.
  std::shared_ptr<const std::function<void(PageMessage, PageReply)>> on_page_message;
  std::function<void(const WindowEvent&)> on_event;
  WebviewRuntime runtime;
  // The thread that created the state; reply_to_page compares against it to decide whether a reply
  // must be posted.
  std::thread::id main_thread = std::this_thread::get_id();

  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> webview;
  std::uint64_t build = 0;     // completions of an earlier build are dropped
  std::uint64_t document = 0;  // top-level documents so far; a reply goes to the one that asked
  // Counts the add-script completions still missing for the current build; reaching zero starts
  // loading.
  std::size_t scripts_pending = 0;
  bool loading_started = false;
  // Set on the first browser-process exit and never cleared, which limits a window to one rebuild.
  bool rebuilt = false;
  bool closed = false;
  // Scripts asked for before loading started, run in arrival order right after the first Navigate.
  std::deque<std::wstring> waiting_scripts;
  // The last address from SourceChanged; a rebuild reloads it instead of the address the window
  // started with.
  std::string current_address;
};

using Weak = std::weak_ptr<HostState>;

// Ends the program through fail_fast, so callers need no error path after it.
[[noreturn]] void build_failed(std::string_view what, HRESULT result) {
  fail_fast("the WebView2 web view could not be built: " + std::string(what) + " (" +
            hresult_text(result) + ")");
}

// Works on a partly built state as well: Close runs only if a controller exists, and each reset is
// harmless on an empty pointer.
void close_webview(HostState& state) {
  if (state.controller) state.controller->Close();
  state.webview.reset();
  state.controller.reset();
  state.environment.reset();
}

// While the window is minimized the view stays hidden, but it still receives the client rectangle.
void fit_to_window(HostState& state) {
  RECT client{};
  ::GetClientRect(state.window, &client);
  state.controller->put_Bounds(client);
  state.controller->put_IsVisible(::IsIconic(state.window) ? FALSE : TRUE);
}

// The returned code only says whether the runtime accepted the call; the script's outcome is
// ignored by the handler.
HRESULT execute_script(HostState& state, const std::wstring& script) {
  auto done = make_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
      [](HRESULT, LPCWSTR) -> HRESULT { return S_OK; });
  if (!done) return E_OUTOFMEMORY;
  return state.webview->ExecuteScript(script.c_str(), done.get());
}

// loading_started is set first, so a script the shell evaluates from here on goes straight to the
// runtime. A failed Navigate is only logged. The queue is still flushed, and flushing stops if the
// web view is gone.
void start_loading(HostState& state) {
  state.loading_started = true;
  if (const HRESULT result = state.webview->Navigate(web::wide_from_utf8(state.address).c_str());
      FAILED(result)) {
    std::fprintf(stderr, "the web view could not load %s (%s)\n", state.address.c_str(),
                 hresult_text(result).c_str());
  }
  while (!state.waiting_scripts.empty() && state.webview) {
    const std::wstring script = std::move(state.waiting_scripts.front());
    state.waiting_scripts.pop_front();
    execute_script(state, script);
  }
}

// With no handler every address is allowed. An address that does not parse is refused.
bool navigation_allowed(const HostState& state, const std::string& address) {
  if (!state.on_navigation) return true;
  auto url = web::Url::parse(address);
  if (!url) return false;  // nothing the handler could judge
  // A copy: the handler may close the window and, with it, this state.
  auto handler = state.on_navigation;
  return handler(*url);
}

// Answers at most once (the shell calls a reply once); from another thread through the loop.
PageReply reply_to_page(HostState& state) {
  // The document number is captured when the message arrives. For example, a message sent during
  // document 3 gets no answer if the page has moved on to document 4 before the reply.
  auto deliver = [weak = Weak(state.weak_from_this()),
                  document = state.document](const std::string& body) {
    auto locked = weak.lock();
    // A window that is gone, or a page that has been replaced, gets nothing.
    if (!locked || locked->closed || !locked->webview || locked->document != document) return;
    locked->webview->PostWebMessageAsString(web::wide_from_utf8(body).c_str());
  };
  // Off the main thread, the reply is posted there; if the runtime has no post function, the reply
  // is dropped.
  return [deliver, main_thread = state.main_thread,
          post = state.runtime.post_to_main](std::string body) {
    if (std::this_thread::get_id() == main_thread) {
      deliver(body);
    } else if (post) {
      post([deliver, body = std::move(body)] { deliver(body); });
    }
  };
}

// Every path that fails cancels the navigation. The string is freed here because take_text is not
// reached on that path.
HRESULT on_navigation_starting(const Weak& weak, ICoreWebView2NavigationStartingEventArgs* args) {
  if (args == nullptr) return E_POINTER;
  auto state = weak.lock();
  LPWSTR uri = nullptr;
  if (!state || state->closed || FAILED(args->get_Uri(&uri))) {
    ::CoTaskMemFree(uri);
    return args->put_Cancel(TRUE);
  }
  if (!navigation_allowed(*state, take_text(uri))) return args->put_Cancel(TRUE);
  return S_OK;
}

// Tells the shell the address the web view shows now, as the kind of change given.
void report_address(HostState& state, ICoreWebView2* sender, WindowEvent::Kind kind) {
  // If the source cannot be read or parsed, the event is still sent, just without an address.
  LPWSTR uri = nullptr;
  WindowEvent event{kind};
  if (sender != nullptr && SUCCEEDED(sender->get_Source(&uri))) {
    if (auto url = web::Url::parse(take_text(uri))) event.address = std::move(*url);
  }
  auto handler = state.on_event;  // the handler may close the window
  if (handler) handler(event);
}

// Every exit returns S_OK: a dropped message is simply left unanswered.
HRESULT on_web_message(const Weak& weak, ICoreWebView2WebMessageReceivedEventArgs* args) {
  auto state = weak.lock();
  if (!state || state->closed || args == nullptr) return S_OK;
  LPWSTR body = nullptr;
  // The shell's page script posts text; anything else has no call to answer.
  if (FAILED(args->TryGetWebMessageAsString(&body)) || body == nullptr) {
    ::CoTaskMemFree(body);
    return S_OK;
  }
  // Longer than the shell takes: dropped unread and unanswered. Every UTF-16 unit is at least
  // one byte of UTF-8, so a longer text is known before it is converted.
  OwnedCoTaskText owned_body(body);
  // With a limit of N, wcsnlen reads at most N + 1 units, so an oversized message is rejected
  // without scanning or converting all of it.
  if (wcsnlen(body, kMaxPageMessageBytes + 1) > kMaxPageMessageBytes) return S_OK;
  PageMessage message{state->label, state->label, {}, web::utf8_from_wide(body)};
  // The wide text is freed before the handler runs, since only the UTF-8 copy is needed.
  owned_body.reset();
  // One UTF-16 unit can become up to three bytes of UTF-8, so a text within the unit limit can
  // still exceed the byte limit.
  if (message.body.size() > kMaxPageMessageBytes) return S_OK;
  // Where the message came from is what the runtime says, never what the page wrote.
  LPWSTR source = nullptr;
  if (SUCCEEDED(args->get_Source(&source))) message.source = take_text(source);
  auto handler = state->on_page_message;  // the handler may close the window
  // The reply is bound to the document current at this moment.
  if (handler && *handler) (*handler)(std::move(message), reply_to_page(*state));
  return S_OK;
}

// Declared ahead because rebuild, defined before it, starts a new build.
HRESULT begin_build(HostState& state);

// Runs from the main loop. It closes the dead objects and keeps the last address seen. Resetting
// loading_started makes evaluate_script queue again until the new build loads. begin_build
// increments the build number, so completions of the old build are ignored. Failing to start a new
// build is fatal.
void rebuild(const Weak& weak) {
  auto state = weak.lock();
  if (!state || state->closed) return;
  close_webview(*state);
  if (!state->current_address.empty()) state->address = state->current_address;
  state->loading_started = false;
  if (const HRESULT result = begin_build(*state); FAILED(result))
    build_failed("the environment could not be created again", result);
}

HRESULT on_process_failed(const Weak& weak, ICoreWebView2ProcessFailedEventArgs* args) {
  auto state = weak.lock();
  if (!state || state->closed || args == nullptr) return S_OK;
  COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
  if (FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
  if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) {
    // The page is gone and the view is blank: load it again.
    if (state->webview) state->webview->Reload();
  } else if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
    // Every object of this environment is dead; one new web view, not an endless loop of them.
    if (state->rebuilt) {
      std::fprintf(stderr, "the web view's browser process ended again; not rebuilding\n");
      return S_OK;
    }
    // Set before posting, so a second browser-process exit arriving before the rebuild runs still
    // only logs.
    state->rebuilt = true;
    // Not from inside the dying web view's own event.
    if (state->runtime.post_to_main) state->runtime.post_to_main([weak] { rebuild(weak); });
  }
  return S_OK;
}

// Every handler the build needs; failing to register any of them fails the build, so no page
// loads without the navigation guard.
HRESULT add_event_handlers(HostState& state) {
  const Weak weak = state.weak_from_this();
  ICoreWebView2& view = *state.webview.get();
  // The token is overwritten by each registration; none of these handlers is ever removed, so they
  // live as long as the web view.
  EventRegistrationToken token{};
  HRESULT result = S_OK;
  // Keeps the first failure but lets the rest still register; the caller turns any failure into a
  // fatal error.
  const auto add = [&result](HRESULT added) {
    if (SUCCEEDED(result) && FAILED(added)) result = added;
  };

  auto starting = make_handler<ICoreWebView2NavigationStartingEventHandler>(
      [weak](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        return on_navigation_starting(weak, args);
      });
  // A null handler means make_handler could not allocate one.
  add(starting ? view.add_NavigationStarting(starting.get(), &token) : E_OUTOFMEMORY);

  // No new windows: the opener script hands the links it can to the system's browser.
  auto new_window = make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
      [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
        return args != nullptr ? args->put_Handled(TRUE) : E_POINTER;
      });
  add(new_window ? view.add_NewWindowRequested(new_window.get(), &token) : E_OUTOFMEMORY);

  auto message = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
      [weak](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        return on_web_message(weak, args);
      });
  add(message ? view.add_WebMessageReceived(message.get(), &token) : E_OUTOFMEMORY);

  auto content = make_handler<ICoreWebView2ContentLoadingEventHandler>(
      [weak](ICoreWebView2* sender, ICoreWebView2ContentLoadingEventArgs*) -> HRESULT {
        auto locked = weak.lock();
        if (!locked || locked->closed) return S_OK;
        // A new top-level document: whatever belonged to the last one ended with it.
        ++locked->document;
        report_address(*locked, sender, WindowEvent::Kind::DocumentStarted);
        return S_OK;
      });
  add(content ? view.add_ContentLoading(content.get(), &token) : E_OUTOFMEMORY);

  auto source = make_handler<ICoreWebView2SourceChangedEventHandler>(
      [weak](ICoreWebView2* sender, ICoreWebView2SourceChangedEventArgs* args) -> HRESULT {
        auto locked = weak.lock();
        LPWSTR uri = nullptr;
        if (!locked || sender == nullptr || FAILED(sender->get_Source(&uri))) return S_OK;
        // Recorded for every source change, including new documents, before the filter below.
        locked->current_address = take_text(uri);
        // A new document is reported when its content starts loading.
        BOOL new_document = TRUE;
        if (locked->closed || args == nullptr || FAILED(args->get_IsNewDocument(&new_document)) ||
            new_document)
          return S_OK;
        report_address(*locked, sender, WindowEvent::Kind::AddressChanged);
        return S_OK;
      });
  add(source ? view.add_SourceChanged(source.get(), &token) : E_OUTOFMEMORY);

  auto failed = make_handler<ICoreWebView2ProcessFailedEventHandler>(
      [weak](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
        return on_process_failed(weak, args);
      });
  add(failed ? view.add_ProcessFailed(failed.get(), &token) : E_OUTOFMEMORY);
  return result;
}

HRESULT add_scripts(HostState& state) {
  if (state.scripts.empty()) {
    start_loading(state);
    return S_OK;
  }
  // The first document loads only when the runtime has taken every script.
  state.scripts_pending = state.scripts.size();
  const Weak weak = state.weak_from_this();
  // Captured so a completion from a replaced build cannot count down the new build's scripts.
  const std::uint64_t build = state.build;
  for (const std::wstring& script : state.scripts) {
    auto added = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        [weak, build](HRESULT result, LPCWSTR) -> HRESULT {
          auto locked = weak.lock();
          if (!locked || locked->closed || locked->build != build) return S_OK;
          if (FAILED(result)) build_failed("a page script was refused", result);
          if (--locked->scripts_pending == 0) start_loading(*locked);
          return S_OK;
        });
    // Scripts already added stay added, but the caller makes this fatal anyway.
    if (!added) return E_OUTOFMEMORY;
    if (const HRESULT result =
            state.webview->AddScriptToExecuteOnDocumentCreated(script.c_str(), added.get());
        FAILED(result)) {
      return result;
    }
  }
  return S_OK;
}

// The order matters: settings, then the event handlers, then the scripts. add_scripts may navigate
// at once when there are no scripts, and by then the navigation guard must already be registered.
void attach_controller(HostState& state, ICoreWebView2Controller* controller) {
  state.controller = share_reference(controller);
  if (const HRESULT result = controller->get_CoreWebView2(state.webview.put());
      FAILED(result) || !state.webview) {
    build_failed("the controller has no web view", FAILED(result) ? result : E_POINTER);
  }
  ComPtr<ICoreWebView2Settings> settings;
  if (const HRESULT result = state.webview->get_Settings(settings.put());
      FAILED(result) || !settings) {
    build_failed("the web view has no settings", FAILED(result) ? result : E_POINTER);
  }
  // Zoom shortcuts follow the window spec. Web messages are always enabled, because page messages
  // depend on them.
  settings->put_IsZoomControlEnabled(state.zoom_hotkeys ? TRUE : FALSE);
  settings->put_IsWebMessageEnabled(TRUE);
  fit_to_window(state);
  // The window may have taken the focus before its web view existed.
  if (::GetFocus() == state.window)
    state.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  if (const HRESULT result = add_event_handlers(state); FAILED(result))
    build_failed("an event handler was refused", result);
  if (const HRESULT result = add_scripts(state); FAILED(result))
    build_failed("a page script was refused", result);
}

HRESULT begin_build(HostState& state) {
  // Incremented before anything starts. For example, the first build is 1 and a rebuild makes it
  // 2. A controller completion from build 1 then closes its controller and returns.
  const std::uint64_t build = ++state.build;
  const Weak weak = state.weak_from_this();
  auto on_environment = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [weak, build](HRESULT result, ICoreWebView2Environment* environment) -> HRESULT {
        auto locked = weak.lock();
        if (!locked || locked->closed || locked->build != build) return S_OK;
        if (FAILED(result) || environment == nullptr)
          build_failed("no environment", FAILED(result) ? result : E_POINTER);
        // The environment is kept in the state only after the build check, so a late environment
        // from an old build is never stored.
        locked->environment = share_reference(environment);
        auto on_controller =
            make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
                [weak, build](HRESULT done, ICoreWebView2Controller* controller) -> HRESULT {
                  auto again = weak.lock();
                  if (!again || again->closed || again->build != build) {
                    if (controller != nullptr) controller->Close();  // nobody wants it now
                    return S_OK;
                  }
                  if (FAILED(done) || controller == nullptr)
                    build_failed("no controller", FAILED(done) ? done : E_POINTER);
                  attach_controller(*again, controller);
                  return S_OK;
                });
        // A handler that cannot be allocated here is fatal, since no error can be returned from
        // inside this completion.
        if (!on_controller) build_failed("no controller", E_OUTOFMEMORY);
        if (const HRESULT started =
                environment->CreateCoreWebView2Controller(locked->window, on_controller.get());
            FAILED(started)) {
          build_failed("no controller", started);
        }
        return S_OK;
      });
  auto options = make_environment_options(program_environment_options());
  if (!on_environment || !options) return E_OUTOFMEMORY;
  // This code only covers starting the request; everything after arrives in the handler above.
  return state.runtime.create_environment(true, webview2::installed_runtime,
                                          state.runtime.user_data_folder.c_str(), options.get(),
                                          on_environment.get());
}

// Destroying the content closes the view, and with it every pending callback's chance to act.
class WebviewContent final : public WindowContent {
 public:
  explicit WebviewContent(std::shared_ptr<HostState> state) : state_(std::move(state)) {}
  ~WebviewContent() override { close(); }

  // Messages that arrive before a controller exists are ignored; attach_controller catches up by
  // fitting the view and moving the focus once the controller is there.
  void on_window_message(HWND window, UINT message, WPARAM wparam, LPARAM) override {
    HostState& state = *state_;
    if (state.closed || !state.controller) return;
    switch (message) {
      case WM_SIZE:
        if (wparam == SIZE_MINIMIZED) {
          state.controller->put_IsVisible(FALSE);
        } else {
          fit_to_window(state);
          // A window restored from minimized may have taken the focus while still iconic.
          if (::GetFocus() == window)
            state.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
        }
        break;
      case WM_MOVE:
      case WM_DPICHANGED:
        // Both a move and a DPI change shift where the view sits on screen, so the controller is
        // told about both.
        state.controller->NotifyParentWindowPositionChanged();
        break;
      case WM_SETFOCUS:
        if (!::IsIconic(window))
          state.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
        break;
      default:
        break;
    }
  }

  // Calling this more than once does nothing extra. closed stays true, so every callback still
  // pending drops its result.
  void close() override {
    if (state_->closed) return;
    state_->closed = true;
    state_->waiting_scripts.clear();
    close_webview(*state_);
  }

  // Before loading starts, including after a rebuild, scripts are queued in order up to 256; the
  // 257th is refused.
  std::expected<void, Error> evaluate_script(const std::string& script) override {
    HostState& state = *state_;
    if (state.closed) return std::unexpected(Error("the web view has been closed"));
    if (!state.loading_started || !state.webview) {
      if (state.waiting_scripts.size() >= most_waiting_scripts)
        return std::unexpected(Error("the web view is not ready yet"));
      state.waiting_scripts.push_back(web::wide_from_utf8(script));
      return {};
    }
    if (const HRESULT result = execute_script(state, web::wide_from_utf8(script)); FAILED(result))
      return std::unexpected(
          Error("the web view refused the script (" + hresult_text(result) + ")"));
    return {};
  }

  // Before the first SourceChanged, the address the build loads is returned.
  std::string current_address() const override {
    return state_->current_address.empty() ? state_->address : state_->current_address;
  }

 private:
  std::shared_ptr<HostState> state_;
};

}  // namespace

// Runs the script only in the top-level document. For example, "a()" becomes "if (window.top ===
// window.self) {\na()\n}\n".
std::string top_frame_only(const std::string& script) {
  return "if (window.top === window.self) {\n" + script + "\n}\n";
}

std::expected<std::unique_ptr<WindowContent>, Error> start_webview(HWND window,
                                                                   const WebviewWindowSpec& spec,
                                                                   const WindowCallbacks& callbacks,
                                                                   const WebviewRuntime& runtime) {
  // Every field is filled before begin_build, because completions read them.
  auto state = std::make_shared<HostState>();
  state->window = window;
  state->label = spec.label;
  state->address = spec.address.href();
  for (const std::string& script : spec.init_scripts)
    state->scripts.push_back(web::wide_from_utf8(top_frame_only(script)));
  state->on_navigation = spec.on_navigation;
  state->zoom_hotkeys = spec.zoom_hotkeys;
  state->on_page_message = std::make_shared<const std::function<void(PageMessage, PageReply)>>(
      callbacks.on_page_message);
  state->on_event = callbacks.on_event;
  state->runtime = runtime;
  // The content is created before the build starts. If starting fails, the content is destroyed on
  // return, its destructor marks the state closed, and any late completion is dropped.
  auto content = std::make_unique<WebviewContent>(state);
  if (const HRESULT result = begin_build(*state); FAILED(result)) {
    return std::unexpected(
        Error("the WebView2 environment could not be created (" + hresult_text(result) + ")"));
  }
  return content;
}

}  // namespace shell::win32
