// What the window-state facility remembers of one window, and which parts of it a caller wants.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace shell::window_state {

// A bit set of the parts of a window's state that are saved and restored.
using StateFlags = std::uint32_t;
inline constexpr StateFlags SIZE = 1;
inline constexpr StateFlags POSITION = 2;
inline constexpr StateFlags MAXIMIZED = 4;
inline constexpr StateFlags VISIBLE = 8;
inline constexpr StateFlags DECORATIONS = 16;
inline constexpr StateFlags FULLSCREEN = 32;
inline constexpr StateFlags ALL = 63;

inline constexpr bool has(StateFlags flags, StateFlags flag) {
  return (flags & flag) != 0;
}

// Sizes and positions in physical pixels; the position is the outer window's, in desktop
// coordinates. The field order is the order of the keys in the file.
struct SavedState {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t prev_x = 0;  // x before the last recorded move
  std::int32_t prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;

  friend bool operator==(const SavedState&, const SavedState&) = default;
};

// A state equal to the default one counts as nothing saved.
inline bool is_empty(const SavedState& state) {
  return state == SavedState{};
}

// Window label to saved state.
using StateCache = std::map<std::string, SavedState>;

}  // namespace shell::window_state
