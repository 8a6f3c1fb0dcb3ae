// GUIDs written as text in the usual 8-4-4-4-12 form, turned into a GUID at compile time, so
// the interface identifiers can be copied as they are printed and checked by eye.
#pragma once

#include <windows.h>

#include <cstddef>

namespace webview2 {

namespace detail {

consteval unsigned hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  throw "not a hexadecimal digit";  // makes the constant expression fail to compile
}

consteval unsigned long long hex_field(const char* text, std::size_t first, std::size_t digits) {
  unsigned long long value = 0;
  for (std::size_t i = 0; i < digits; ++i) value = value * 16 + hex_digit(text[first + i]);
  return value;
}

}  // namespace detail

// `text` is "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"; anything else does not compile.
template <std::size_t N>
consteval GUID guid(const char (&text)[N]) {
  static_assert(N == 37, "a GUID has 36 characters");
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
    throw "misplaced dash";
  GUID g{};
  g.Data1 = static_cast<decltype(g.Data1)>(detail::hex_field(text, 0, 8));
  g.Data2 = static_cast<unsigned short>(detail::hex_field(text, 9, 4));
  g.Data3 = static_cast<unsigned short>(detail::hex_field(text, 14, 4));
  g.Data4[0] = static_cast<unsigned char>(detail::hex_field(text, 19, 2));
  g.Data4[1] = static_cast<unsigned char>(detail::hex_field(text, 21, 2));
  for (std::size_t i = 0; i < 6; ++i)
    g.Data4[2 + i] = static_cast<unsigned char>(detail::hex_field(text, 24 + 2 * i, 2));
  return g;
}

// The interface identifier of `Interface`, declared next to each interface with
// PELLARY_WEBVIEW2_IID. Asking for an interface without one does not compile.
template <class Interface>
struct InterfaceId;

template <class Interface>
inline constexpr GUID iid = InterfaceId<Interface>::value;

}  // namespace webview2

#define PELLARY_WEBVIEW2_IID(Interface, text)           \
  template <>                                           \
  struct webview2::InterfaceId<Interface> {             \
    static constexpr GUID value = webview2::guid(text); \
  }

// COM objects are destroyed by Release, never through an interface pointer: the interfaces have
// no virtual destructor (one would shift every slot), only a protected one the compiler accepts.
#define PELLARY_WEBVIEW2_INTERFACES_BEGIN \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wnon-virtual-dtor\"")
#define PELLARY_WEBVIEW2_INTERFACES_END _Pragma("GCC diagnostic pop")
