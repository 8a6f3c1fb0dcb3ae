// One owner for every kind of Win32 handle: a handle plus the function that releases it.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <utility>

namespace shell::win32 {

// How one kind of handle is released and which values mean "no handle".
template <typename Handle, auto Release>
struct HandleTraits {
  using Type = Handle;
  static bool is_empty(Handle handle) { return handle == nullptr; }
  static void release(Handle handle) { Release(handle); }
};

// A file, event, mutex or thread handle: some functions report failure with nullptr, others with
// INVALID_HANDLE_VALUE, so both count as empty.
struct KernelHandleTraits {
  using Type = HANDLE;
  static bool is_empty(HANDLE handle) {
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
  }
  static void release(HANDLE handle) { ::CloseHandle(handle); }
};

template <typename Traits>
class UniqueHandle {
 public:
  using Type = typename Traits::Type;

  UniqueHandle() = default;
  explicit UniqueHandle(Type handle) : handle_(handle) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~UniqueHandle() { reset(); }

  Type get() const { return handle_; }
  explicit operator bool() const { return !Traits::is_empty(handle_); }

  // Gives up ownership without releasing.
  Type release() { return std::exchange(handle_, Type{}); }

  void reset(Type handle = Type{}) {
    Type old = std::exchange(handle_, handle);
    if (!Traits::is_empty(old)) Traits::release(old);
  }

 private:
  Type handle_{};
};

namespace detail {
inline void delete_gdi_object(HGDIOBJ object) {
  ::DeleteObject(object);
}
inline void free_item_id_list(PIDLIST_ABSOLUTE list) {
  ::ILFree(list);
}
inline void free_co_task_text(PWSTR text) {
  ::CoTaskMemFree(text);
}
}  // namespace detail

using OwnedHandle = UniqueHandle<KernelHandleTraits>;
using OwnedWindow = UniqueHandle<HandleTraits<HWND, ::DestroyWindow>>;
using OwnedKey = UniqueHandle<HandleTraits<HKEY, ::RegCloseKey>>;
using OwnedIcon = UniqueHandle<HandleTraits<HICON, ::DestroyIcon>>;
using OwnedBitmap = UniqueHandle<HandleTraits<HBITMAP, detail::delete_gdi_object>>;
using OwnedGdiObject = UniqueHandle<HandleTraits<HGDIOBJ, detail::delete_gdi_object>>;
using OwnedDc = UniqueHandle<HandleTraits<HDC, ::DeleteDC>>;
using OwnedModule = UniqueHandle<HandleTraits<HMODULE, ::FreeLibrary>>;
using OwnedItemIdList = UniqueHandle<HandleTraits<PIDLIST_ABSOLUTE, detail::free_item_id_list>>;
using OwnedCoTaskText = UniqueHandle<HandleTraits<PWSTR, detail::free_co_task_text>>;

}  // namespace shell::win32
