#include "shell/bridge/message_outline.h"

#include <algorithm>

namespace shell {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Index of the quote that closes the string opened at `open`, or npos when it never closes.
std::size_t string_end(std::string_view text, std::size_t open) {
  for (std::size_t at = open + 1; at < text.size(); ++at) {
    if (text[at] == '\\')
      ++at;
    else if (text[at] == '"')
      return at;
  }
  return std::string_view::npos;
}

// Index just past the bare token (number, true, false, null) that starts at `start`.
std::size_t token_end(std::string_view text, std::size_t start) {
  std::size_t at = start;
  while (at < text.size() && !is_blank(text[at]) && text[at] != ',' && text[at] != '}' &&
         text[at] != ']' && text[at] != '{' && text[at] != '[' && text[at] != '"')
    ++at;
  return at;
}

enum class ValueKind { String, Token, Container };

// Notes the value of one top-level member. `raw` is the whole token, quotes included for a
// string; empty for an object or an array.
void note_member(MessageOutline& outline, std::string_view member, ValueKind kind,
                 std::string_view raw) {
  if (member == "key") {
    outline.key =
        kind == ValueKind::String ? std::optional(raw.substr(1, raw.size() - 2)) : std::nullopt;
  } else if (member == "id") {
    outline.has_id = true;
    outline.id = kind == ValueKind::Container ? std::nullopt : std::optional(raw);
  }
}

// Where the scan stands inside the top-level object.
enum class Expect { Name, Colon, Value, Next };

}  // namespace

MessageOutline outline_page_message(std::string_view text) {
  MessageOutline outline;
  std::size_t at = 0;
  while (at < text.size() && is_blank(text[at])) ++at;
  if (at == text.size() || text[at] != '{') return outline;
  outline.is_object = true;
  std::size_t depth = 0;  // a counter, never a stack: nesting costs nothing
  std::string_view member;
  Expect expect = Expect::Name;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '"') {
      const std::size_t close = string_end(text, at);
      if (close == std::string_view::npos) break;
      const std::string_view raw = text.substr(at, close - at + 1);
      if (depth == 1 && expect == Expect::Name) {
        member = raw.substr(1, raw.size() - 2);
        expect = Expect::Colon;
      } else if (depth == 1 && expect == Expect::Value) {
        note_member(outline, member, ValueKind::String, raw);
        expect = Expect::Next;
      }
      at = close + 1;
      continue;
    }
    if (c == '{' || c == '[') {
      if (depth == 1 && expect == Expect::Value) {
        note_member(outline, member, ValueKind::Container, {});
        expect = Expect::Next;
      }
      outline.depth = std::max(outline.depth, ++depth);
    } else if (c == '}' || c == ']') {
      if (--depth == 0) break;  // the end of the top-level object
    } else if (depth == 1 && !is_blank(c)) {
      if (c == ':' && expect == Expect::Colon) {
        expect = Expect::Value;
      } else if (c == ',') {
        expect = Expect::Name;
      } else if (expect == Expect::Value) {
        const std::size_t end = token_end(text, at);
        note_member(outline, member, ValueKind::Token, text.substr(at, end - at));
        expect = Expect::Next;
        at = end;
        continue;
      }
    }
    ++at;
  }
  return outline;
}

}  // namespace shell
