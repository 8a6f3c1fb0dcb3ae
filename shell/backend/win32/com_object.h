// COM objects of our own: the handlers and options the web view runtime calls back.
#pragma once

#include <windows.h>

#include <atomic>
#include <new>
#include <tuple>
#include <utility>

#include "shell/backend/win32/webview2/guid.h"
#include "shell/platform/win32_handles.h"

namespace shell::win32 {

// A COM object answering the identifiers of `Interfaces` (the first one also stands for
// IUnknown). It deletes itself with its last reference.
template <class... Interfaces>
class ComObject : public Interfaces... {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;
  virtual ~ComObject() = default;

  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (IsEqualGUID(iid, IID_IUnknown)) {
      *object = static_cast<First*>(this);
    } else {
      // Each interface's own vtable: the pointer is converted to exactly that base.
      ((IsEqualGUID(iid, webview2::iid<Interfaces>) && *object == nullptr
            ? (*object = static_cast<Interfaces*>(this), true)
            : false),
       ...);
    }
    if (*object == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

 private:
  using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
  std::atomic<ULONG> references_{1};
};

namespace detail {

template <class Interface, class Method = decltype(&Interface::Invoke)>
struct HandlerOf;

template <class Interface, class... Args>
struct HandlerOf<Interface, HRESULT (Interface::*)(Args...)> {
  template <class Function>
  class Type final : public ComObject<Interface> {
   public:
    explicit Type(Function function) : function_(std::move(function)) {}
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
      // Nothing may unwind into the runtime.
      try {
        return function_(args...);
      } catch (...) {
        return E_UNEXPECTED;
      }
    }

   private:
    Function function_;
  };
};

}  // namespace detail

// A handler object (an interface with one Invoke method) that calls `function` with Invoke's
// arguments and returns its HRESULT.
template <class Interface, class Function>
ComPtr<Interface> make_handler(Function function) {
  using Handler = typename detail::HandlerOf<Interface>::template Type<Function>;
  auto* handler = new (std::nothrow) Handler(std::move(function));
  return ComPtr<Interface>(handler);
}

}  // namespace shell::win32
