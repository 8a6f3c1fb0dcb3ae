// Reference counting, interface look-up and the live-object count shared by every object the
// stand-in runtime hands out.
#pragma once

#include <windows.h>

#include <atomic>
#include <map>
#include <type_traits>
#include <utility>

#include "shell/backend/win32/webview2/guid.h"
#include "shell/platform/win32_handles.h"

namespace stand_in {

// Objects of the stand-in alive now; logged at Close and when the DLL is unloaded, so a reference
// the host never released shows up.
std::atomic<long>& live_objects();

// False when WEBVIEW2_STAND_IN_FEATURES is "base": the stand-in then acts as a runtime of the
// first release and answers only the original interfaces (Settings, not Settings2..9, and so on).
bool newer_interfaces();

using shell::ComPtr;
using shell::share_reference;

// A new reference for the caller, as an out parameter must hand out.
template <class T>
T* hand_out(const ComPtr<T>& object) {
  return share_reference(object.get()).release();
}

// The base of every object: `interface_for` names which of its interfaces answers an IID.
template <class Primary, class... Others>
class Object : public Primary, public Others... {
 public:
  Object() { ++live_objects(); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { --live_objects(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = IsEqualGUID(iid, IID_IUnknown) ? static_cast<Primary*>(this) : interface_for(iid);
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const long left = --references_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 protected:
  virtual void* interface_for(REFIID iid) {
    void* found = nullptr;
    (void)(answers<Primary>(iid, found) || ... || answers<Others>(iid, found));
    return found;
  }

  template <class Interface>
  bool answers(REFIID iid, void*& found) {
    if constexpr (std::is_same_v<Interface, IUnknown>) {
      return false;
    } else {
      if (!IsEqualGUID(iid, webview2::iid<Interface>)) return false;
      found = static_cast<Interface*>(this);
      return true;
    }
  }

 private:
  std::atomic<long> references_{0};
};

// Makes an object and hands out its first reference.
template <class T, class... Args>
ComPtr<T> make(Args&&... args) {
  return share_reference(new T(std::forward<Args>(args)...));
}

// The handlers added for one event, by token; tokens are unique and never zero.
template <class Handler>
class Handlers {
 public:
  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    if (handler == nullptr || token == nullptr) return E_INVALIDARG;
    token->value = ++last_token();
    handlers_.emplace(token->value, share_reference(handler));
    return S_OK;
  }
  HRESULT remove(EventRegistrationToken token) {
    handlers_.erase(token.value);
    return S_OK;
  }
  void clear() { handlers_.clear(); }
  bool empty() const { return handlers_.empty(); }
  std::size_t size() const { return handlers_.size(); }

  // Calls every handler in the order they were added; one added or removed meanwhile does not
  // change this round.
  template <class Sender, class Args>
  void raise(Sender* sender, Args* args) {
    auto round = handlers_;
    for (auto& [token, handler] : round) handler->Invoke(sender, args);
  }

 private:
  static std::int64_t& last_token() {
    static std::int64_t token = 0;
    return token;
  }
  std::map<std::int64_t, ComPtr<Handler>> handlers_;
};

}  // namespace stand_in
