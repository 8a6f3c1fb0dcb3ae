// A first look at a page message before anything parses it: its top-level "key" and "id" members
// and how deep it nests, found in one pass over the text without allocating. A hostile message
// (keyless, huge or nested without end) thus costs no more than reading it once, and nothing
// recursive ever sees attacker depth.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "shell/runtime/page_bridge.h"

namespace shell {

// How deep a message that carries the invoke key may nest; a deeper or larger one (see
// kMaxPageMessageBytes) gets an error reply.
inline constexpr std::size_t kMaxPageMessageDepth = 128;

// Views into the scanned text, valid as long as that text is.
struct MessageOutline {
  bool is_object = false;  // the text starts with "{" (after blanks)
  // The raw text between the quotes of the last top-level "key" member, when that is a string.
  std::optional<std::string_view> key;
  bool has_id = false;
  // The raw text of the last top-level "id" member when it is a single token (a number, a string
  // with its quotes, true, false or null); not set for an object or an array.
  std::optional<std::string_view> id;
  std::size_t depth = 0;  // deepest nesting of objects and arrays
};

// Member names are compared as written: an escaped "key" is not the key. The text need not be
// valid JSON; the parser that runs later (on admitted messages only) decides that.
MessageOutline outline_page_message(std::string_view text);

}  // namespace shell
