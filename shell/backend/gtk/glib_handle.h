// The one owner type for GLib, GTK and WebKit objects: releases what it holds exactly once.
#pragma once

#include <glib-object.h>

#include <utility>

namespace shell::gtk {

template <class T, auto Release>
class GlibHandle {
 public:
  GlibHandle() = default;
  explicit GlibHandle(T* value) : value_(value) {}
  GlibHandle(const GlibHandle&) = delete;
  GlibHandle& operator=(const GlibHandle&) = delete;
  GlibHandle(GlibHandle&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  GlibHandle& operator=(GlibHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.value_, nullptr));
    return *this;
  }
  ~GlibHandle() { reset(); }

  T* get() const { return value_; }
  T* release() { return std::exchange(value_, nullptr); }
  explicit operator bool() const { return value_ != nullptr; }
  void reset(T* value = nullptr) {
    if (T* old = std::exchange(value_, value)) Release(old);
  }
  // For out-parameters (`GError**`, `gchar**`): releases the current value first.
  T** out() {
    reset();
    return &value_;
  }

 private:
  T* value_ = nullptr;
};

namespace detail {
inline void unref_object(gpointer object) {
  g_object_unref(object);
}
inline void free_memory(gpointer memory) {
  g_free(memory);
}
inline void free_error(GError* error) {
  g_error_free(error);
}
inline void free_strv(gchar** strv) {
  g_strfreev(strv);
}
inline void unref_bytes(GBytes* bytes) {
  g_bytes_unref(bytes);
}
inline void unref_variant(GVariant* variant) {
  g_variant_unref(variant);
}
}  // namespace detail

// A full reference to a GObject (a floating reference must be sunk before it is wrapped).
template <class T>
using ObjectHandle = GlibHandle<T, detail::unref_object>;
using CharsHandle = GlibHandle<gchar, detail::free_memory>;
using ErrorHandle = GlibHandle<GError, detail::free_error>;
using StrvHandle = GlibHandle<gchar*, detail::free_strv>;
using BytesHandle = GlibHandle<GBytes, detail::unref_bytes>;
using VariantHandle = GlibHandle<GVariant, detail::unref_variant>;

// Wraps a new full reference to `object`.
template <class T>
ObjectHandle<T> ref_object(T* object) {
  return ObjectHandle<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

}  // namespace shell::gtk
