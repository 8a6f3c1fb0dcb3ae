/*
 * PageEvents keeps listeners in one flat vector in registration order. Each listener has an id
 * from a counter that starts at 1. Every method first checks that it runs on the main thread.
 * event_dispatch_script turns an event and its payload into script text for a page.
 */
#include "shell/runtime/events.h"

#include <algorithm>

#include "shell/runtime/page_bridge.h"

namespace shell {

bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  // "window:resized" passes; "a b" fails because of the space.
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

std::uint64_t PageEvents::listen(std::string window_label, std::string event) {
  main_thread_.check();
  std::uint64_t id = next_id_++;
  listeners_.push_back({id, std::move(window_label), std::move(event)});
  return id;
}

bool PageEvents::unlisten(std::string_view event, std::uint64_t id) {
  main_thread_.check();
  // Both the id and the event must match, so a known id given with another event name returns
  // false.
  auto found = std::find_if(listeners_.begin(), listeners_.end(), [&](const Listener& listener) {
    return listener.id == id && listener.event == event;
  });
  if (found == listeners_.end()) return false;
  listeners_.erase(found);
  return true;
}

void PageEvents::forget_window(std::string_view window_label) {
  main_thread_.check();
  // Removes every listener of the window at once.
  std::erase_if(listeners_,
                [&](const Listener& listener) { return listener.window_label == window_label; });
}

bool PageEvents::is_listening(std::string_view window_label, std::string_view event) const {
  main_thread_.check();
  return std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& listener) {
    return listener.window_label == window_label && listener.event == event;
  });
}

std::string event_dispatch_script(std::string_view event, const nlohmann::json& payload) {
  nlohmann::json message = {{"event", std::string(event)}, {"payload", payload}};
  // ASCII-only JSON is valid script text whatever the payload holds.
  std::string text = message.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  std::string bridge = "window." + std::string(kBridgeObjectName);
  // The guard makes the script a no-op in a page without the bridge object. For event "x" with
  // payload 1 the result is
  // window.__SHELL_IPC__&&window.__SHELL_IPC__.dispatch({"event":"x","payload":1});
  return bridge + "&&" + bridge + ".dispatch(" + text + ");";
}

}  // namespace shell
