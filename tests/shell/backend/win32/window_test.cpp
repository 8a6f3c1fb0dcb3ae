/*
 * Exercises NativeWindow on the test display. Each WindowFixture test builds a window from a spec
 * and records every WindowEvent the callbacks report. After calls whose effects arrive as posted
 * messages, it pumps this thread's queue. The tests cover opening maximized and restoring, the
 * minimum size, moving and resizing in physical pixels, decorations and full screen, focus and
 * visibility, close requests, dropping the window from its Destroyed event, and icons. Other tests
 * check the monitor list and cursor position, a runtime DLL without the entry point, and revealing
 * a file in the file manager.
 */
#include "shell/backend/win32/native_window.h"

#include <exdisp.h>
#include <gtest/gtest.h>
#include <objbase.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "shell/backend/win32/icon_resource.h"
#include "shell/backend/win32/webview_window.h"
#include "tests/shell/backend/win32/registry_test_support.h"

namespace shell::win32 {
namespace {

// Handles this thread's pending messages, so that posted messages arrive.
void pump_messages() {
  MSG message{};
  // Twenty rounds with a 10 ms pause, about 200 ms, so that messages posted in reply to earlier
  // ones are handled too.
  for (int turn = 0; turn < 20; ++turn) {
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::Sleep(10);
  }
}

struct WindowFixture : ::testing::Test {
  // Every event the window reports, in order; tests that want only later events clear it first.
  std::vector<WindowEvent> events;

  std::unique_ptr<NativeWindow> make(WebviewWindowSpec spec) {
    WindowCallbacks callbacks;
    // The callback captures this, so the fixture must outlive the window; it does, since each
    // window is a local of the test body.
    callbacks.on_event = [this](const WindowEvent& event) { events.push_back(event); };
    auto window = NativeWindow::create(spec, std::move(callbacks));
    EXPECT_TRUE(window) << window.error().debug();
    // On failure it records the error and returns null, so each test's ASSERT_TRUE(window) stops
    // there.
    return window ? std::move(*window) : nullptr;
  }

  // Static so that the WebviewWindow test outside this fixture can build the same spec.
  static WebviewWindowSpec main_window_spec() {
    WebviewWindowSpec spec;
    spec.label = "main";
    spec.title = "Pellary \xE2\x80\x94 Dealer";
    spec.inner_size = {1366, 820};
    // Logical; at scale 1.0 this is also 960 x 600 physical pixels, which the minimum-size test
    // relies on.
    spec.min_inner_size = LogicalSize{960, 600};
    spec.maximized = true;
    return spec;
  }

  bool saw(WindowEvent::Kind kind) const {
    for (const auto& event : events) {
      if (event.kind == kind) return true;
    }
    return false;
  }
};

TEST_F(WindowFixture, OpensMaximizedAndRestoresToItsInnerSize) {
  auto window = make(main_window_spec());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->title(), "Pellary \xE2\x80\x94 Dealer");
  EXPECT_EQ(window->scale_factor(), 1.0);  // Xvfb at 96 DPI: logical and physical agree
  EXPECT_EQ(window->is_visible(), false);  // shown only once its web view exists
  // Before it is shown, the window already has the spec's inner size at scale 1.0.
  EXPECT_EQ(window->inner_size(), (PhysicalSize{1366, 820}));
  EXPECT_TRUE(events.empty());  // nothing is reported while the window is made

  window->show_as_built();
  pump_messages();
  EXPECT_EQ(window->is_visible(), true);
  EXPECT_EQ(window->is_maximized(), true);
  // Once maximized, the client area no longer has the spec's size.
  EXPECT_NE(window->inner_size(), (PhysicalSize{1366, 820}));

  ASSERT_TRUE(window->unmaximize());
  pump_messages();
  EXPECT_EQ(window->is_maximized(), false);
  // Unmaximizing returns to the spec's 1366 x 820.
  EXPECT_EQ(window->inner_size(), (PhysicalSize{1366, 820}));
}

TEST_F(WindowFixture, NeverGetsSmallerThanItsMinimumInnerSize) {
  auto spec = main_window_spec();
  spec.maximized = false;
  auto window = make(spec);
  ASSERT_TRUE(window);
  window->show_as_built();
  ASSERT_TRUE(window->set_inner_size({400, 300}));
  // 400 x 300 is below the minimum in both dimensions, so each is raised to 960 x 600.
  EXPECT_EQ(window->inner_size(), (PhysicalSize{960, 600}));
  ASSERT_TRUE(window->set_inner_size({1000, 700}));
  // A size above the minimum is kept exactly.
  EXPECT_EQ(window->inner_size(), (PhysicalSize{1000, 700}));
}

TEST_F(WindowFixture, MovesAndResizesInPhysicalPixelsAndReportsIt) {
  auto spec = main_window_spec();
  spec.maximized = false;
  auto window = make(spec);
  ASSERT_TRUE(window);
  window->show_as_built();
  pump_messages();
  // After the clear, only the events caused by the move and resize below remain.
  events.clear();

  ASSERT_TRUE(window->set_outer_position({100, 150}));
  ASSERT_TRUE(window->set_inner_size({1100, 700}));
  pump_messages();
  EXPECT_EQ(window->outer_position(), (PhysicalPosition{100, 150}));
  const auto inner = window->inner_position();
  const auto outer = window->outer_size();
  ASSERT_TRUE(inner && outer);
  // The client area sits inside the frame.
  EXPECT_GT(inner->x, 100);
  EXPECT_GT(inner->y, 150);
  EXPECT_GT(outer->width, 1100u);
  EXPECT_GT(outer->height, 700u);

  bool moved = false;
  bool resized = false;
  // Any matching event counts, since Moved or Resized events with other values may arrive first.
  for (const auto& event : events) {
    moved = moved || (event.kind == WindowEvent::Kind::Moved &&
                      event.position == PhysicalPosition{100, 150});
    resized = resized ||
              (event.kind == WindowEvent::Kind::Resized && event.size == PhysicalSize{1100, 700});
  }
  EXPECT_TRUE(moved);
  EXPECT_TRUE(resized);
}

TEST_F(WindowFixture, SettingTheSizeOfAMaximizedWindowRestoresItFirst) {
  auto window = make(main_window_spec());
  ASSERT_TRUE(window);
  window->show_as_built();
  pump_messages();
  ASSERT_EQ(window->is_maximized(), true);
  ASSERT_TRUE(window->set_inner_size({1000, 650}));
  // Sizing a maximized window first leaves the maximized state, then applies 1000 x 650 exactly.
  EXPECT_EQ(window->is_maximized(), false);
  EXPECT_EQ(window->inner_size(), (PhysicalSize{1000, 650}));
}

TEST_F(WindowFixture, DecorationsAndFullScreenComeAndGo) {
  auto spec = main_window_spec();
  spec.maximized = false;
  auto window = make(spec);
  ASSERT_TRUE(window);
  window->show_as_built();
  ASSERT_TRUE(window->set_outer_position({50, 60}));
  pump_messages();
  // The framed outer size is kept to check that both restoring the decorations and leaving full
  // screen return to it.
  const auto framed_outer = window->outer_size();

  ASSERT_TRUE(window->set_decorations(false));
  EXPECT_EQ(window->is_decorated(), false);
  EXPECT_EQ(*window->inner_size(), *window->outer_size());  // no frame left
  ASSERT_TRUE(window->set_decorations(true));
  EXPECT_EQ(window->is_decorated(), true);
  EXPECT_EQ(*window->outer_size(), *framed_outer);

  ASSERT_TRUE(window->set_fullscreen(true));
  pump_messages();
  EXPECT_EQ(window->is_fullscreen(), true);
  // Full screen covers the whole 1920 x 1080 monitor from the origin with no frame, so outer and
  // inner sizes agree.
  EXPECT_EQ(window->outer_position(), (PhysicalPosition{0, 0}));
  EXPECT_EQ(window->outer_size(), (PhysicalSize{1920, 1080}));
  EXPECT_EQ(window->inner_size(), (PhysicalSize{1920, 1080}));

  ASSERT_TRUE(window->set_fullscreen(false));
  pump_messages();
  EXPECT_EQ(window->is_fullscreen(), false);
  // Leaving full screen restores the position set earlier, 50, 60, as well as the framed size.
  EXPECT_EQ(window->outer_position(), (PhysicalPosition{50, 60}));
  EXPECT_EQ(*window->outer_size(), *framed_outer);
}

TEST_F(WindowFixture, MinimizesShowsHidesAndTakesTheFocus) {
  auto spec = main_window_spec();
  spec.maximized = false;
  auto window = make(spec);
  ASSERT_TRUE(window);
  window->show_as_built();
  ASSERT_TRUE(window->set_focus());
  pump_messages();
  EXPECT_EQ(window->is_focused(), true);
  // Focus is reported both by is_focused and as a Focused event.
  EXPECT_TRUE(saw(WindowEvent::Kind::Focused));

  ASSERT_TRUE(window->minimize());
  pump_messages();
  EXPECT_EQ(window->is_minimized(), true);
  ASSERT_TRUE(window->unminimize());
  pump_messages();
  EXPECT_EQ(window->is_minimized(), false);

  ASSERT_TRUE(window->hide());
  // hide and show take effect without pumping, since is_visible is checked right after each call.
  EXPECT_EQ(window->is_visible(), false);
  ASSERT_TRUE(window->show());
  EXPECT_EQ(window->is_visible(), true);
}

TEST_F(WindowFixture, ACloseRequestLeavesTheDecisionToTheShell) {
  auto window = make(main_window_spec());
  ASSERT_TRUE(window);
  window->show_as_built();
  ::PostMessageW(window->handle(), WM_CLOSE, 0, 0);
  // WM_CLOSE was posted, not sent, so it is handled only while messages are pumped here.
  pump_messages();
  EXPECT_TRUE(saw(WindowEvent::Kind::CloseRequested));
  // A close request alone does not destroy the window; it stays until the shell calls destroy.
  EXPECT_TRUE(::IsWindow(window->handle()));

  // The handle is saved first so that IsWindow can check it after destroy.
  const HWND handle = window->handle();
  ASSERT_TRUE(window->destroy());
  EXPECT_TRUE(saw(WindowEvent::Kind::Destroyed));
  EXPECT_FALSE(::IsWindow(handle));
  EXPECT_FALSE(window->inner_size());
  // After destroy, queries fail and a second destroy reports failure instead of acting again.
  EXPECT_FALSE(window->destroy());
}

TEST_F(WindowFixture, TheShellMayDropTheWindowFromItsDestroyedEvent) {
  std::unique_ptr<NativeWindow> window;
  WindowCallbacks callbacks;
  callbacks.on_event = [&](const WindowEvent& event) {
    // Drops the only owner of the window from inside its own Destroyed event.
    if (event.kind == WindowEvent::Kind::Destroyed) window.reset();
  };
  auto made = NativeWindow::create(main_window_spec(), std::move(callbacks));
  ASSERT_TRUE(made);
  window = std::move(*made);
  const HWND handle = window->handle();
  ASSERT_TRUE(window->destroy());
  // destroy returned true although the object was freed during the call, so destroy must not touch
  // the object after reporting Destroyed.
  EXPECT_EQ(window, nullptr);
  EXPECT_FALSE(::IsWindow(handle));
}

TEST_F(WindowFixture, TakesItsIconFromRgbaPixels) {
  auto spec = main_window_spec();
  IconImage icon{{}, 4, 4};
  for (std::uint8_t i = 0; i < 16; ++i) {
    // Pixel i is red 16·i, green 0x40, blue 0xF0 and alpha 255, except pixel 5 with alpha 0; pixel
    // 3 is 48, 64, 240, 255, so any swap of channels or pixels shows.
    icon.rgba.insert(icon.rgba.end(), {static_cast<std::uint8_t>(16 * i), 0x40, 0xF0,
                                       static_cast<std::uint8_t>(i == 5 ? 0 : 255)});
  }
  spec.icon = icon;
  auto window = make(spec);
  ASSERT_TRUE(window);
  auto handle = reinterpret_cast<HICON>(::SendMessageW(window->handle(), WM_GETICON, ICON_BIG, 0));
  ASSERT_NE(handle, nullptr);
  // Reading the big icon back at 4 x 4 must return the same RGBA bytes, clear pixel included.
  auto pixels = read_icon_pixels(handle, {4, 4});
  ASSERT_TRUE(pixels) << pixels.error().debug();
  EXPECT_EQ(*pixels, icon);

  spec.icon = IconImage{{1, 2, 3}, 4, 4};  // fewer bytes than 4 x 4 pixels
  // A buffer too short for its stated size makes creation fail.
  EXPECT_FALSE(NativeWindow::create(spec, {}));
}

TEST(Monitors, TheDisplayIsOneMonitorAtScaleOne) {
  auto backend = make_platform_backend({"in.pellary.dealer.desktop"});
  ASSERT_TRUE(backend);
  const auto monitors = (*backend)->monitors();
  // The test display is a single primary monitor of 1920 x 1080 at the origin.
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].position, (PhysicalPosition{0, 0}));
  EXPECT_EQ(monitors[0].size, (PhysicalSize{1920, 1080}));
  EXPECT_EQ(monitors[0].scale_factor, 1.0);
  EXPECT_FALSE(monitors[0].name.empty());
  EXPECT_TRUE(monitors[0].primary);

  ASSERT_TRUE(::SetCursorPos(300, 400));
  // At scale 1.0, the position read back equals what SetCursorPos set.
  EXPECT_EQ((*backend)->cursor_position(), (PhysicalPosition{300, 400}));
}

TEST(WebviewWindow, ARuntimeWhoseClientLacksTheEntryPointCountsAsMissing) {
  test::ScopedKeyTree key(HKEY_CURRENT_USER,
                          L"Software\\PellaryTests\\" + test::unique_name(L"runtime-"));
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::filesystem::path folder =
      std::filesystem::path(temp) / test::unique_name(L"pellary-runtime-");
  // The runtime folder holds EBWebView\x64\EmbeddedBrowserWebView.dll, and the key's EBWebView
  // value points at that folder.
  std::filesystem::create_directories(folder / "EBWebView" / "x64");
  // A real DLL, but not the runtime's: it loads and has no such export.
  wchar_t system[MAX_PATH];
  ::GetSystemDirectoryW(system, MAX_PATH);
  std::filesystem::copy_file(std::filesystem::path(system) / "version.dll",
                             folder / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll");
  const auto set = [&key](const wchar_t* name, const std::wstring& value) {
    // The size is in bytes and includes the terminating null: 13 characters of pv give (13 + 1) ·
    // 2 = 28.
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, key.path().c_str(), name, REG_SZ, value.c_str(),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  };
  set(L"pv", L"120.0.2210.91");
  set(L"EBWebView", folder.wstring());
  WebviewSetup setup;
  // The setup lists only the test key as a place to look for the runtime.
  setup.runtime_keys = {{HKEY_CURRENT_USER, key.path(), key.path()}};

  // The dialog is modal: it is closed from another thread once it shows.
  std::atomic<bool> dialog_seen = false;
  std::thread closer([&dialog_seen] {
    // Up to 300 polls 100 ms apart, about 30 s, while create_webview_window blocks on the modal
    // dialog.
    for (int attempt = 0; attempt < 300 && !dialog_seen; ++attempt) {
      if (HWND dialog = ::FindWindowW(nullptr, L"Error")) {
        dialog_seen = true;
        ::PostMessageW(dialog, WM_CLOSE, 0, 0);
      }
      ::Sleep(100);
    }
  });
  auto window = create_webview_window(WindowFixture::main_window_spec(), {}, setup);
  closer.join();
  EXPECT_TRUE(dialog_seen);
  // The missing entry point is reported the same way as a runtime that is not there at all.
  ASSERT_FALSE(window);
  EXPECT_EQ(window.error().display(), "the WebView2 runtime is not installed");
  // The window went with the failed build.
  EXPECT_EQ(::FindWindowW(L"PellaryWindow", nullptr), nullptr);
  // Not removed on an early assertion failure; the folder name is unique, so later runs don't
  // collide with it.
  std::filesystem::remove_all(folder);
}

// The file manager is reached through the shell's window list, which the desktop process serves
// once it is up: on a fresh display under load that is some time after this process started.
bool shell_serves_its_window_list() {
  // 1200 attempts at 50 ms allow about a minute.
  for (int attempt = 0; attempt < 1200; ++attempt) {
    IShellWindows* windows = nullptr;
    // CLSCTX_LOCAL_SERVER asks for the object in another process, so success means the desktop
    // process answers.
    if (SUCCEEDED(::CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER,
                                     IID_PPV_ARGS(&windows)))) {
      // Only availability matters, so the instance is released at once.
      windows->Release();
      return true;
    }
    ::Sleep(50);
  }
  return false;
}

TEST(FileManager, ShowsTheFolderOfARevealedItem) {
  // COM is initialized as a single-threaded apartment before any shell object is made, and
  // uninitialized at the end.
  ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  auto backend = make_platform_backend({"in.pellary.dealer.desktop"});
  ASSERT_TRUE(backend);
  ASSERT_TRUE(shell_serves_its_window_list());
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  // The process id keeps the folder name apart from other runs; the name is also the window title
  // searched for below.
  const std::wstring folder_name = L"pellary-reveal-" + std::to_wstring(::GetCurrentProcessId());
  const std::filesystem::path folder = std::filesystem::path(temp) / folder_name;
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "invoice.pdf") << "%PDF";

  auto revealed = (*backend)->reveal_items({folder / "invoice.pdf"});
  ASSERT_TRUE(revealed) << revealed.error().debug();
  // The file manager opens a window on the item's folder.
  HWND shown = nullptr;
  // Up to 100 tries 100 ms apart, about 10 s, for the folder window to appear.
  for (int attempt = 0; attempt < 100 && shown == nullptr; ++attempt) {
    shown = ::FindWindowW(nullptr, folder_name.c_str());
    if (shown == nullptr) ::Sleep(100);
  }
  EXPECT_NE(shown, nullptr);
  if (shown != nullptr) ::PostMessageW(shown, WM_CLOSE, 0, 0);

  // Revealing a file that doesn't exist must fail.
  EXPECT_FALSE((*backend)->reveal_items({folder / "no-such-file.pdf"}));
  std::filesystem::remove_all(folder);
  ::CoUninitialize();
}

}  // namespace
}  // namespace shell::win32
