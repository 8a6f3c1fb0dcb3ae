// Owners of Win32 handles, one alias for each kind and the function that releases it.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include "shell/platform/unique_handle.h"

namespace shell {

// A file, event, mutex, process or thread handle: some functions report failure with nullptr,
// others with INVALID_HANDLE_VALUE, so both count as empty.
struct KernelHandleTraits {
  using Type = HANDLE;
  static HANDLE invalid() { return nullptr; }
  static bool is_invalid(HANDLE handle) {
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
  }
  static void close(HANDLE handle) { ::CloseHandle(handle); }
};

namespace win32_release {
inline void delete_gdi_object(HGDIOBJ object) {
  ::DeleteObject(object);
}
inline void free_item_id_list(PIDLIST_ABSOLUTE list) {
  ::ILFree(list);
}
inline void free_co_task_memory(void* memory) {
  ::CoTaskMemFree(memory);
}
inline void free_local_memory(void* memory) {
  ::LocalFree(memory);
}
inline void release_screen_dc(HDC dc) {
  ::ReleaseDC(nullptr, dc);
}
}  // namespace win32_release

using OwnedHandle = UniqueHandle<KernelHandleTraits>;
using OwnedWindow = UniqueHandle<NullableHandleTraits<HWND, ::DestroyWindow>>;
using OwnedKey = UniqueHandle<NullableHandleTraits<HKEY, ::RegCloseKey>>;
using OwnedIcon = UniqueHandle<NullableHandleTraits<HICON, ::DestroyIcon>>;
using OwnedBitmap = UniqueHandle<NullableHandleTraits<HBITMAP, win32_release::delete_gdi_object>>;
using OwnedGdiObject =
    UniqueHandle<NullableHandleTraits<HGDIOBJ, win32_release::delete_gdi_object>>;
using OwnedDc = UniqueHandle<NullableHandleTraits<HDC, ::DeleteDC>>;
// The whole screen's device context, from GetDC(nullptr).
using OwnedScreenDc = UniqueHandle<NullableHandleTraits<HDC, win32_release::release_screen_dc>>;
using OwnedModule = UniqueHandle<NullableHandleTraits<HMODULE, ::FreeLibrary>>;
using OwnedItemIdList =
    UniqueHandle<NullableHandleTraits<PIDLIST_ABSOLUTE, win32_release::free_item_id_list>>;
// Text the system allocated with CoTaskMemAlloc (shell folder paths, web view strings).
using OwnedCoTaskText =
    UniqueHandle<NullableHandleTraits<PWSTR, win32_release::free_co_task_memory>>;
// Memory the system allocated with LocalAlloc (FormatMessage texts, argument lists).
template <class T>
using OwnedLocal = UniqueHandle<NullableHandleTraits<T*, win32_release::free_local_memory>>;

// A COM interface pointer holding one reference; a copy adds a reference of its own.
template <class Interface>
struct ComTraits {
  using Type = Interface*;
  static Interface* invalid() { return nullptr; }
  static void close(Interface* pointer) { pointer->Release(); }
  static Interface* duplicate(Interface* pointer) {
    pointer->AddRef();
    return pointer;
  }
};

// Constructed from a pointer, it takes over a reference the caller already owns.
template <class Interface>
using ComPtr = UniqueHandle<ComTraits<Interface>>;

// A reference of its own to an object the caller only borrows (an argument of a callback).
template <class Interface>
ComPtr<Interface> share_reference(Interface* pointer) {
  if (pointer != nullptr) pointer->AddRef();
  return ComPtr<Interface>(pointer);
}

}  // namespace shell
