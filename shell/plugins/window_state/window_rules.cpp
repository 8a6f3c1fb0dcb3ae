#include "shell/plugins/window_state/window_rules.h"

#include <array>
#include <cstdint>
#include <utility>

namespace shell::window_state {
namespace {

// a + b in 32-bit two's complement, wrapping on overflow (done unsigned, where it is defined).
std::int32_t wrapping_add(std::int32_t a, std::uint32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + b);
}

bool point_on_monitor(std::int32_t px, std::int32_t py, const Monitor& monitor) {
  const std::int32_t mx = monitor.position.x;
  const std::int32_t my = monitor.position.y;
  return mx <= px && px < wrapping_add(mx, monitor.size.width) && my <= py &&
         py < wrapping_add(my, monitor.size.height);
}

// One yes-or-no part of the state and the window query that answers it.
struct BoolQuery {
  StateFlags flag;
  bool SavedState::*field;
  std::expected<bool, Error> (BackendWindow::*ask)() const;
};

constexpr std::array<BoolQuery, 4> kReadQueries = {{
    {MAXIMIZED, &SavedState::maximized, &BackendWindow::is_maximized},
    {VISIBLE, &SavedState::visible, &BackendWindow::is_visible},
    {DECORATIONS, &SavedState::decorated, &BackendWindow::is_decorated},
    {FULLSCREEN, &SavedState::fullscreen, &BackendWindow::is_fullscreen},
}};

// The update asks for the maximized state itself, before the others.
constexpr std::array<BoolQuery, 3> kUpdateQueries = {{
    {FULLSCREEN, &SavedState::fullscreen, &BackendWindow::is_fullscreen},
    {DECORATIONS, &SavedState::decorated, &BackendWindow::is_decorated},
    {VISIBLE, &SavedState::visible, &BackendWindow::is_visible},
}};

// A failing query counts as false while following events.
bool answer_or_false(const std::expected<bool, Error>& answer) {
  return answer.value_or(false);
}

}  // namespace

bool corner_on_monitor(const SavedState& state, const Monitor& monitor) {
  const std::int32_t right = wrapping_add(state.x, state.width);
  const std::int32_t bottom = wrapping_add(state.y, state.height);
  const std::array<std::array<std::int32_t, 2>, 4> corners = {
      {{state.x, state.y}, {right, state.y}, {state.x, bottom}, {right, bottom}}};
  for (const auto& [px, py] : corners)
    if (point_on_monitor(px, py, monitor)) return true;
  return false;
}

std::expected<void, Error> apply_state(BackendWindow& window, const SavedState& state,
                                       StateFlags flags, const std::vector<Monitor>& monitors) {
  if (has(flags, DECORATIONS)) {
    if (auto done = window.set_decorations(state.decorated); !done) return done;
  }
  // Moving or resizing starts from a normal window. Asked for outright, since a window that is
  // still to be maximized when first shown does not yet say it is maximized.
  bool left_maximized = false;
  auto leave_maximized = [&]() -> std::expected<void, Error> {
    if (std::exchange(left_maximized, true)) return {};
    return window.unmaximize();
  };
  if (has(flags, POSITION)) {
    // Before maximizing, the window goes where it was when it was last un-maximized, so that
    // un-maximizing it later brings it back there.
    const PhysicalPosition target = state.maximized ? PhysicalPosition{state.prev_x, state.prev_y}
                                                    : PhysicalPosition{state.x, state.y};
    for (const Monitor& monitor : monitors) {
      if (!corner_on_monitor(state, monitor)) continue;
      if (auto left = leave_maximized(); !left) return left;
      if (auto done = window.set_outer_position(target); !done) return done;
    }
  }
  if (has(flags, SIZE)) {
    if (auto left = leave_maximized(); !left) return left;
    if (auto done = window.set_inner_size({state.width, state.height}); !done) return done;
  }
  if (has(flags, MAXIMIZED) && state.maximized) {
    if (auto done = window.maximize(); !done) return done;
  }
  if (has(flags, FULLSCREEN)) {
    if (auto done = window.set_fullscreen(state.fullscreen); !done) return done;
  }
  // A saved "not visible" leaves the window as it is: hiding it could strand the user.
  if (has(flags, VISIBLE) && state.visible) {
    if (auto done = window.show(); !done) return done;
    if (auto done = window.set_focus(); !done) return done;
  }
  return {};
}

std::expected<SavedState, Error> read_state(const BackendWindow& window, StateFlags flags) {
  SavedState state;
  if (has(flags, SIZE)) {
    auto size = window.inner_size();
    if (!size) return std::unexpected(size.error());
    state.width = size->width;
    state.height = size->height;
  }
  if (has(flags, POSITION)) {
    auto position = window.outer_position();
    if (!position) return std::unexpected(position.error());
    state.x = position->x;
    state.y = position->y;
  }
  for (const BoolQuery& query : kReadQueries) {
    if (!has(flags, query.flag)) continue;
    auto answer = (window.*query.ask)();
    if (!answer) return std::unexpected(answer.error());
    state.*query.field = *answer;
  }
  return state;
}

std::expected<void, Error> update_state(SavedState& state, const BackendWindow& window,
                                        StateFlags flags) {
  bool maximized = false;
  bool minimized = false;
  if (has(flags, SIZE | POSITION | MAXIMIZED)) {
    auto answer = window.is_maximized();
    if (!answer) return std::unexpected(answer.error());
    maximized = *answer;
  }
  if (has(flags, SIZE | POSITION)) {
    auto answer = window.is_minimized();
    if (!answer) return std::unexpected(answer.error());
    minimized = *answer;
  }
  if (has(flags, MAXIMIZED)) state.maximized = maximized;
  for (const BoolQuery& query : kUpdateQueries) {
    if (!has(flags, query.flag)) continue;
    auto answer = (window.*query.ask)();
    if (!answer) return std::unexpected(answer.error());
    state.*query.field = *answer;
  }
  // A maximized or minimized window's geometry is not the one to come back to.
  if (maximized || minimized) return {};
  if (has(flags, SIZE)) {
    auto size = window.inner_size();
    if (!size) return std::unexpected(size.error());
    if (size->width > 0 && size->height > 0) {
      state.width = size->width;
      state.height = size->height;
    }
  }
  if (has(flags, POSITION)) {
    auto position = window.outer_position();
    if (!position) return std::unexpected(position.error());
    state.x = position->x;
    state.y = position->y;
  }
  return {};
}

void follow_event(SavedState& state, const BackendWindow& window, const WindowEvent& event,
                  StateFlags flags) {
  if (event.kind == WindowEvent::Kind::Resized && has(flags, SIZE)) {
    if (answer_or_false(window.is_maximized()) || answer_or_false(window.is_minimized())) return;
    state.width = event.size.width;
    state.height = event.size.height;
  } else if (event.kind == WindowEvent::Kind::Moved && has(flags, POSITION)) {
    // Recorded while maximized too: prev_x and prev_y then keep where the window was before.
    if (answer_or_false(window.is_minimized())) return;
    // Some platforms report where a window already is (GTK, after a restore has finished):
    // that is no move, and must not overwrite the place before the last real one.
    if (event.position == PhysicalPosition{state.x, state.y}) return;
    state.prev_x = state.x;
    state.prev_y = state.y;
    state.x = event.position.x;
    state.y = event.position.y;
  }
}

}  // namespace shell::window_state
