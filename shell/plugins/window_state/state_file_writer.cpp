/*
 * Builds the states file text by hand. format_saved_states walks the cache in label order and
 * append_state writes all ten keys of each state as an object. append_member and append_quoted add
 * the indentation, commas and JSON escaping. The output uses the object form that
 * parse_saved_states accepts.
 */
#include "shell/plugins/window_state/state_file_writer.h"

#include <cstdio>
#include <string_view>

namespace shell::window_state {
namespace {

// A JSON string: quotes, backslashes and control characters escaped, other bytes as they are.
void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void append_member(std::string& out, std::string_view key, const std::string& value, bool last) {
  out += "\n    ";
  append_quoted(out, key);
  out += ": ";
  out += value;
  if (!last) out += ',';
}

std::string boolean_text(bool value) {
  return value ? "true" : "false";
}

void append_state(std::string& out, const SavedState& state) {
  out += '{';
  append_member(out, "width", std::to_string(state.width), false);
  append_member(out, "height", std::to_string(state.height), false);
  append_member(out, "x", std::to_string(state.x), false);
  append_member(out, "y", std::to_string(state.y), false);
  append_member(out, "prev_x", std::to_string(state.prev_x), false);
  append_member(out, "prev_y", std::to_string(state.prev_y), false);
  append_member(out, "maximized", boolean_text(state.maximized), false);
  append_member(out, "visible", boolean_text(state.visible), false);
  append_member(out, "decorated", boolean_text(state.decorated), false);
  append_member(out, "fullscreen", boolean_text(state.fullscreen), true);
  // The closing brace goes at two blanks, the state's own level.
  out += "\n  }";
}

}  // namespace

std::string format_saved_states(const StateCache& cache) {
  if (cache.empty()) return "{}";
  std::string out = "{";
  // remaining counts down so that every state but the last is followed by a comma, as JSON
  // requires.
  std::size_t remaining = cache.size();
  for (const auto& [label, state] : cache) {
    out += "\n  ";
    append_quoted(out, label);
    out += ": ";
    append_state(out, state);
    if (--remaining > 0) out += ',';
  }
  out += "\n}";
  return out;
}

}  // namespace shell::window_state
