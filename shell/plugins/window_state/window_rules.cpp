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

// One yes-or-no part of the state and where the window's snapshot has it.
struct BoolPart {
  StateFlags flag;
  bool SavedState::*field;
  bool WindowSnapshot::*now;
};

constexpr std::array<BoolPart, 3> kBoolParts = {{
    {VISIBLE, &SavedState::visible, &WindowSnapshot::visible},
    {DECORATIONS, &SavedState::decorated, &WindowSnapshot::decorated},
    {FULLSCREEN, &SavedState::fullscreen, &WindowSnapshot::fullscreen},
}};

void copy_bool_parts(SavedState& state, const WindowSnapshot& now, StateFlags flags) {
  for (const BoolPart& part : kBoolParts)
    if (has(flags, part.flag)) state.*part.field = now.*part.now;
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
  auto now = window.snapshot();
  if (!now) return std::unexpected(now.error());
  SavedState state;
  if (has(flags, SIZE)) {
    state.width = now->inner_size.width;
    state.height = now->inner_size.height;
  }
  if (has(flags, POSITION)) {
    state.x = now->outer_position.x;
    state.y = now->outer_position.y;
  }
  if (has(flags, MAXIMIZED)) state.maximized = now->maximized;
  copy_bool_parts(state, *now, flags);
  return state;
}

std::expected<void, Error> update_state(SavedState& state, const BackendWindow& window,
                                        StateFlags flags) {
  auto now = window.snapshot();
  if (!now) return std::unexpected(now.error());
  if (has(flags, MAXIMIZED)) state.maximized = now->maximized;
  copy_bool_parts(state, *now, flags);
  // A maximized or minimized window's geometry is not the one to come back to.
  if (now->maximized || now->minimized) return {};
  if (has(flags, SIZE) && now->inner_size.width > 0 && now->inner_size.height > 0) {
    state.width = now->inner_size.width;
    state.height = now->inner_size.height;
  }
  if (has(flags, POSITION)) {
    state.x = now->outer_position.x;
    state.y = now->outer_position.y;
  }
  return {};
}

void follow_event(SavedState& state, const BackendWindow& window, const WindowEvent& event,
                  StateFlags flags) {
  // A window that cannot be read counts as neither maximized nor minimized.
  const auto now = [&window] { return window.snapshot().value_or(WindowSnapshot{}); };
  if (event.kind == WindowEvent::Kind::Resized && has(flags, SIZE)) {
    if (const WindowSnapshot read = now(); read.maximized || read.minimized) return;
    state.width = event.size.width;
    state.height = event.size.height;
  } else if (event.kind == WindowEvent::Kind::Moved && has(flags, POSITION)) {
    // Recorded while maximized too: prev_x and prev_y then keep where the window was before.
    if (now().minimized) return;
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
