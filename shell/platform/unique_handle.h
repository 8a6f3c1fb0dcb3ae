// The one owner type for operating-system handles: file descriptors, Win32 handles, GLib objects
// and COM pointers are all a `UniqueHandle` of their own traits.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

namespace shell {

// What an owner needs to know about one kind of handle:
//   using Type = ...;                  the handle's type
//   static Type invalid();             the value an empty owner holds
//   static void close(Type handle);    releases a held handle; never called with an empty one
// and, where needed:
//   static bool is_invalid(Type);      when more values than `invalid()` mean "no handle"
//   static Type duplicate(Type);       for counted references (COM): the owner then copies by
//                                      taking a reference of its own
template <class Traits>
concept HandleTraits = requires(typename Traits::Type handle) {
  { Traits::invalid() } -> std::convertible_to<typename Traits::Type>;
  Traits::close(handle);
};

template <class Traits>
concept CountedHandleTraits = HandleTraits<Traits> && requires(typename Traits::Type handle) {
  { Traits::duplicate(handle) } -> std::convertible_to<typename Traits::Type>;
};

// Releases what it holds exactly once: on reset, on destruction and when another owner is moved
// into it. Move-only, unless the traits count references.
template <HandleTraits Traits>
class UniqueHandle {
 public:
  using Type = typename Traits::Type;

  UniqueHandle() = default;
  explicit UniqueHandle(Type handle) noexcept : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle& other) requires CountedHandleTraits<Traits>
      : handle_(copy_of(other.handle_)) {}
  UniqueHandle& operator=(const UniqueHandle& other) requires CountedHandleTraits<Traits> {
    if (this != &other) reset(copy_of(other.handle_));
    return *this;
  }
  ~UniqueHandle() { reset(); }

  static bool is_empty(Type handle) {
    if constexpr (requires { Traits::is_invalid(handle); })
      return Traits::is_invalid(handle);
    else
      return handle == Traits::invalid();
  }

  Type get() const noexcept { return handle_; }
  explicit operator bool() const { return !is_empty(handle_); }
  Type operator->() const noexcept requires std::is_pointer_v<Type> { return handle_; }

  // Gives up ownership without releasing.
  Type release() noexcept { return std::exchange(handle_, Traits::invalid()); }

  void reset(Type handle = Traits::invalid()) {
    const Type old = std::exchange(handle_, handle);
    if (!is_empty(old)) Traits::close(old);
  }

  // For an out parameter (`GError**`, `HANDLE*`, `IUnknown**`): releases what is held, then lets
  // the callee fill in a handle this owner takes over.
  Type* put() {
    reset();
    return &handle_;
  }

 private:
  static Type copy_of(Type handle) { return is_empty(handle) ? handle : Traits::duplicate(handle); }

  Type handle_ = Traits::invalid();
};

// Handles for which null means none and one function releases a held one.
template <class Handle, auto Close>
struct NullableHandleTraits {
  using Type = Handle;
  static Type invalid() { return nullptr; }
  static void close(Type handle) { Close(handle); }
};

}  // namespace shell
