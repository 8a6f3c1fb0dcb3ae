// The hand-written WebView2 declarations must put every method in the slot the runtime calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "shell/backend/win32/webview2/webview2.h"

namespace {

// GCC's C++ ABI stores a pointer to a virtual method as 1 + its byte offset in the vtable.
template <class Class, class Method>
std::size_t slot(Method Class::*method) {
  // The member pointer is taken apart as two words, a pointer-or-offset and a this adjustment; the
  // static_assert checks that this matches its size.
  struct {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  } raw;
  static_assert(sizeof method == sizeof raw);
  std::memcpy(&raw, &method, sizeof raw);
  // Only a remainder of 1 marks the added one of a virtual entry; any other remainder fails this
  // expectation.
  EXPECT_EQ(raw.pointer % sizeof(void*), 1u) << "not a virtual method";
  // On a 64-bit build, slot 3 is stored as 1 + 3·8 = 25, and (25 − 1) / 8 gives 3 back.
  return (raw.pointer - 1) / sizeof(void*);
}

// First own method and last method of each interface (the total minus one), plus the members
// whose order is easy to get wrong.
TEST(Webview2Declarations, MethodsSitInTheirSlots) {
  // Each entry holds a printable name, the slot read from the declaration, and the slot the
  // runtime calls; a first own method expects 3 because the three IUnknown methods come first.
  const struct {
    const char* name;
    std::size_t actual;
    std::size_t expected;
  } cases[] = {
#define SLOT(I, m, n) {#I "::" #m, slot(&I::m), n}
      SLOT(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, Invoke, 3),
      SLOT(ICoreWebView2WebMessageReceivedEventHandler, Invoke, 3),
      SLOT(ICoreWebView2Environment, CreateCoreWebView2Controller, 3),
      SLOT(ICoreWebView2Environment, remove_NewBrowserVersionAvailable, 7),
      SLOT(ICoreWebView2EnvironmentOptions, get_AdditionalBrowserArguments, 3),
      SLOT(ICoreWebView2EnvironmentOptions, put_AllowSingleSignOnUsingOSPrimaryAccount, 10),
      SLOT(ICoreWebView2EnvironmentOptions2, get_ExclusiveUserDataFolderAccess, 3),
      SLOT(ICoreWebView2EnvironmentOptions7, put_ReleaseChannels, 6),
      SLOT(ICoreWebView2EnvironmentOptions8, put_ScrollBarStyle, 4),
      SLOT(ICoreWebView2Controller, get_IsVisible, 3),
      SLOT(ICoreWebView2Controller, put_Bounds, 6),
      SLOT(ICoreWebView2Controller, SetBoundsAndZoomFactor, 11),
      SLOT(ICoreWebView2Controller, NotifyParentWindowPositionChanged, 23),
      SLOT(ICoreWebView2Controller, Close, 24),
      SLOT(ICoreWebView2Controller, get_CoreWebView2, 25),
      SLOT(ICoreWebView2Controller2, put_DefaultBackgroundColor, 27),
      SLOT(ICoreWebView2, get_Settings, 3),
      SLOT(ICoreWebView2, add_ProcessFailed, 25),
      SLOT(ICoreWebView2, AddScriptToExecuteOnDocumentCreated, 27),
      SLOT(ICoreWebView2, Reload, 31),
      SLOT(ICoreWebView2, PostWebMessageAsJson, 32),
      SLOT(ICoreWebView2, add_WebMessageReceived, 34),
      SLOT(ICoreWebView2, add_NewWindowRequested, 44),
      SLOT(ICoreWebView2, remove_WindowCloseRequested, 60),
      SLOT(ICoreWebView2Settings, get_IsScriptEnabled, 3),
      SLOT(ICoreWebView2Settings, put_IsZoomControlEnabled, 18),
      SLOT(ICoreWebView2Settings, put_IsBuiltInErrorPageEnabled, 20),
      SLOT(ICoreWebView2Settings2, get_UserAgent, 21),
      SLOT(ICoreWebView2Settings4, put_IsGeneralAutofillEnabled, 28),
      SLOT(ICoreWebView2Settings9, put_IsNonClientRegionSupportEnabled, 38),
      SLOT(ICoreWebView2NavigationStartingEventArgs, put_Cancel, 8),
      SLOT(ICoreWebView2NavigationStartingEventArgs3, get_NavigationKind, 12),
      SLOT(ICoreWebView2NavigationCompletedEventArgs2, get_HttpStatusCode, 6),
      SLOT(ICoreWebView2WebMessageReceivedEventArgs, TryGetWebMessageAsString, 5),
      SLOT(ICoreWebView2WebMessageReceivedEventArgs2, get_AdditionalObjects, 6),
      SLOT(ICoreWebView2NewWindowRequestedEventArgs, put_Handled, 6),
      SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_Handled, 7),
      SLOT(ICoreWebView2NewWindowRequestedEventArgs3, get_OriginalSourceFrameInfo, 12),
      SLOT(ICoreWebView2WindowFeatures, get_ShouldDisplayScrollBars, 12),
      SLOT(ICoreWebView2ProcessFailedEventArgs, get_ProcessFailedKind, 3),
      SLOT(ICoreWebView2ProcessFailedEventArgs3, get_FailureSourceModulePath, 8),
      SLOT(ICoreWebView2PermissionRequestedEventArgs3, put_SavesInProfile, 12),
      SLOT(ICoreWebView2WebResourceRequestedEventArgs2, get_RequestedSourceKind, 8),
      SLOT(ICoreWebView2WebResourceRequest, get_Headers, 9),
      SLOT(ICoreWebView2WebResourceResponse, put_ReasonPhrase, 9),
      SLOT(ICoreWebView2MoveFocusRequestedEventArgs, put_Handled, 5),
      SLOT(ICoreWebView2SourceChangedEventArgs, get_IsNewDocument, 3),
      SLOT(ICoreWebView2Deferral, Complete, 3),
#undef SLOT
  };
  // EXPECT rather than ASSERT, so every wrong slot is reported by name in one run.
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(Webview2Declarations, GuidTextReadsAsItIsPrinted) {
  // IUnknown's identifier as mingw declares it, and one with every kind of digit.
  EXPECT_TRUE(IsEqualGUID(webview2::guid("00000000-0000-0000-C000-000000000046"), IID_IUnknown));
  // constexpr makes the text be parsed at compile time, so a malformed literal is a build error
  // rather than a runtime one.
  constexpr GUID g = webview2::guid("4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d");
  EXPECT_EQ(g.Data1, 0x4e8a3389u);
  EXPECT_EQ(g.Data2, 0xc9d8u);
  EXPECT_EQ(g.Data3, 0x4bd2u);
  // Data1 to Data3 are read as numbers, but the last eight bytes keep the text's order: b6 b5 from
  // the fourth group, then the twelve digits of the fifth.
  const unsigned char tail[8] = {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d};
  EXPECT_EQ(std::memcmp(g.Data4, tail, 8), 0);
  // The handler's declared identifier must equal the GUID parsed from the printed text.
  EXPECT_TRUE(
      IsEqualGUID(webview2::iid<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>, g));
}

}  // namespace
