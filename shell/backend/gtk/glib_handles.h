// Owners of GLib, GTK and WebKit objects: each kind is a `UniqueHandle` released by its own
// function.
#pragma once

#include <glib-object.h>

#include "shell/platform/unique_handle.h"

namespace shell::gtk {

// A pointer released by `Release` (null means none).
template <class T, auto Release>
using GlibHandle = UniqueHandle<NullableHandleTraits<T*, Release>>;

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
