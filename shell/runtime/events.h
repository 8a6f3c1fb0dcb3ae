// Page events: which windows listen for which event names, and the script that hands an event to
// the listeners of one page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/platform/main_thread_checker.h"

namespace shell {

// The page command by which a document registers a listener; a document that may not call it
// hears no events.
inline constexpr std::string_view kListenCommand = "plugin:event|listen";

// Event names are non-empty and use ASCII letters, digits and "-", "/", ":", "_" only, so they
// can never break out of the dispatch script.
bool is_valid_event_name(std::string_view name);

// The listeners that pages registered, by window: those of the document that the window shows
// now (the shell forgets a window's listeners when its document changes). Main-thread-only: pages
// register listeners through the command bridge, which runs on the event loop.
class PageEvents {
 public:
  // Registers a listener of the page in `window_label`; returns its id (unique for the run).
  std::uint64_t listen(std::string window_label, std::string event);
  // Removes the listener `id` of `event`; false when there was none.
  bool unlisten(std::string_view event, std::uint64_t id);
  void forget_window(std::string_view window_label);
  // Whether the window has at least one listener for `event`.
  bool is_listening(std::string_view window_label, std::string_view event) const;

 private:
  struct Listener {
    std::uint64_t id;
    std::string window_label;
    std::string event;
  };
  MainThreadChecker main_thread_{"the page event listeners"};
  std::vector<Listener> listeners_;
  std::uint64_t next_id_ = 1;
};

// Script run in a page's top-level document: hands the event to that page's listeners through
// the bridge object, in the order they were registered.
std::string event_dispatch_script(std::string_view event, const nlohmann::json& payload);

}  // namespace shell
