/*
 * Plays the test's script on the owner thread. start_playback registers tick every 20
 * milliseconds, and each tick parses any new script lines into a queue. Queued events are handed
 * to the current web view in order while the wait deadline has passed. A wait event sets that
 * deadline and ends the tick, so later events stay queued until it expires.
 */
#include "tests/shell/backend/win32/stand_in_runtime/playback.h"

#include <windows.h>

#include <deque>
#include <exception>
#include <string>

#include "tests/shell/backend/win32/stand_in_runtime/call_log.h"
#include "tests/shell/backend/win32/stand_in_runtime/event_script.h"
#include "tests/shell/backend/win32/stand_in_runtime/message_loop.h"
#include "tests/shell/backend/win32/stand_in_runtime/web_view.h"

namespace stand_in {

namespace {

// resume_at is a GetTickCount64 time; at 0, events play at once.
struct Playback {
  ScriptReader reader;
  std::deque<ScriptEvent> waiting;
  ULONGLONG resume_at = 0;
  bool started = false;
};

Playback& playback() {
  static Playback state;
  return state;
}

bool has_fields(const ScriptEvent& event, std::size_t count) {
  if (event.fields.size() == count) return true;
  log_line({"script-error", event.kind, "expected " + std::to_string(count) + " fields"});
  return false;
}

// Hands one event to the web view, which raises it later. False: wait before the next one.
bool play(const ScriptEvent& event) {
  // Example: wait 500 at tick time T sets resume_at to T + 500, so later ticks play nothing until
  // then. A wait with the wrong field count still ends the tick but leaves the deadline as it was.
  if (event.kind == "wait") {
    if (has_fields(event, 1)) {
      playback().resume_at = ::GetTickCount64() + std::stoull(event.fields[0]);
    }
    return false;
  }
  WebView* web_view = current_web_view();
  // Without a web view the event is dropped, not kept, and playback goes on.
  if (web_view == nullptr) {
    log_line({"script-dropped", event.kind, "no web view"});
    return true;
  }
  if (event.kind == "navigate" && has_fields(event, 1)) {
    web_view->page_navigates(event.fields[0], std::nullopt);
  } else if (event.kind == "redirect" && has_fields(event, 2)) {
    web_view->page_navigates(event.fields[0], event.fields[1]);
  } else if (event.kind == "frame-navigate" && has_fields(event, 1)) {
    web_view->frame_navigates(event.fields[0]);
  } else if (event.kind == "message" && has_fields(event, 2)) {
    web_view->page_posts(event.fields[0], event.fields[1]);
  } else if (event.kind == "new-window" && has_fields(event, 2)) {
    web_view->page_opens_window(event.fields[0], event.fields[1] == "1");
  } else if (event.kind == "process-failed" && has_fields(event, 1)) {
    web_view->process_fails(
        static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(std::stoi(event.fields[0])));
  } else if (event.kind == "title" && has_fields(event, 1)) {
    web_view->title_changes(event.fields[0]);
  } else if (event.kind != "navigate" && event.kind != "redirect" &&
             event.kind != "frame-navigate" && event.kind != "message" &&
             event.kind != "new-window" && event.kind != "process-failed" &&
             event.kind != "title") {
    // Reached only for kinds not listed above. A known kind with the wrong field count was already
    // reported by has_fields, so it is logged once.
    log_line({"script-error", event.kind, "unknown event"});
  }
  return true;
}

void tick() {
  auto& state = playback();
  for (const auto& line : state.reader.read_new_lines()) {
    if (auto event = parse_script_line(line)) state.waiting.push_back(std::move(*event));
  }
  while (!state.waiting.empty() && ::GetTickCount64() >= state.resume_at) {
    // The event leaves the queue before it plays, so one whose number fails to parse is dropped
    // rather than retried.
    ScriptEvent event = std::move(state.waiting.front());
    state.waiting.pop_front();
    bool go_on = true;
    try {
      // std::stoull and std::stoi throw on text that isn't a number or is out of range. go_on then
      // stays true, so a wait with a bad number does not pause, and the next event plays.
      go_on = play(event);
    } catch (const std::exception&) {
      log_line({"script-error", event.kind, "a field is not a number"});
    }
    if (!go_on) break;
  }
}

}  // namespace

void start_playback() {
  auto& state = playback();
  // Later calls do nothing, so only one timer is ever registered.
  if (state.started) return;
  state.started = true;
  // The tick reaches loop_procedure only through the window that adopt_calling_thread made, so
  // this has to run after it.
  every(20, &tick);
}

}  // namespace stand_in
