#include "shell/web/glob.h"

#include <cstddef>

namespace shell::web {
namespace {

// Bytes that do not start a valid sequence map here, one character per byte, so that they match
// only themselves and never a real code point.
constexpr char32_t kRawByteBase = 0x110000;

// Decodes the code point at `pos` and advances `pos` past it.
char32_t next_char(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u, minimum = 0x10000;
  }
  if (length != 0 && pos + length <= text.size()) {
    bool valid = true;
    for (std::size_t i = 1; i < length && valid; ++i) {
      valid = (byte(pos + i) & 0xC0u) == 0x80u;
      value = (value << 6) | (byte(pos + i) & 0x3Fu);
    }
    if (valid && value >= minimum && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
      pos += length;
      return value;
    }
  }
  ++pos;
  return kRawByteBase + lead;
}

bool is_separator(char32_t c) {
  return c == U'/' || c == U'\\';
}

}  // namespace

bool Glob::CharSet::contains(char32_t c) const {
  bool found = false;
  for (const Range& range : ranges) {
    if (c >= range.first && c <= range.last) {
      found = true;
      break;
    }
  }
  return found != negated;
}

std::expected<Glob, ParseError> Glob::compile(std::string_view pattern) {
  Glob glob;
  glob.pattern_ = std::string(pattern);
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    const std::size_t start = pos;
    const char32_t c = next_char(pattern, pos);
    if (c == U'*') {
      // Consecutive stars match what one does; keep one.
      if (glob.tokens_.empty() || glob.tokens_.back().kind != Kind::AnyRun) {
        glob.tokens_.push_back({Kind::AnyRun});
      }
    } else if (c == U'?') {
      glob.tokens_.push_back({Kind::AnyOne});
    } else if (is_separator(c)) {
      glob.tokens_.push_back({Kind::Separator});
    } else if (c == U'[') {
      CharSet set;
      if (pos < pattern.size() && pattern[pos] == '!') {
        set.negated = true;
        ++pos;
      }
      bool closed = false;
      bool first = true;
      while (pos < pattern.size()) {
        char32_t low = next_char(pattern, pos);
        if (low == U']' && !first) {
          closed = true;
          break;
        }
        first = false;
        char32_t high = low;
        // "-" between two members makes a range; at either end it is a member itself.
        if (pos + 1 < pattern.size() && pattern[pos] == '-' && pattern[pos + 1] != ']') {
          ++pos;
          high = next_char(pattern, pos);
          if (high < low) {
            return std::unexpected(ParseError{"reversed range in glob pattern at byte " +
                                              std::to_string(start) + ": " + std::string(pattern)});
          }
        }
        if (is_separator(low) && low == high) {
          set.ranges.push_back({U'/', U'/'});
          set.ranges.push_back({U'\\', U'\\'});
        } else {
          set.ranges.push_back({low, high});
        }
      }
      if (!closed) {
        return std::unexpected(ParseError{"unclosed \"[\" in glob pattern at byte " +
                                          std::to_string(start) + ": " + std::string(pattern)});
      }
      glob.tokens_.push_back({Kind::Set, 0, static_cast<std::uint32_t>(glob.sets_.size())});
      glob.sets_.push_back(std::move(set));
    } else {
      glob.tokens_.push_back({Kind::Literal, c});
    }
  }
  return glob;
}

bool Glob::token_matches(const Token& token, char32_t c) const {
  switch (token.kind) {
    case Kind::Literal:
      return token.ch == c;
    case Kind::Separator:
      return is_separator(c);
    case Kind::AnyOne:
      return true;
    case Kind::Set:
      return sets_[token.set].contains(c);
    case Kind::AnyRun:
      break;
  }
  return false;
}

// Left to right with one saved star: when a later token fails, the last star takes one more
// character and the rest is tried again. Since a star matches any run, earlier stars never need
// to be revisited, so this is O(pattern x text) at worst.
bool Glob::matches(std::string_view text) const {
  std::size_t token = 0;
  std::size_t pos = 0;
  std::size_t star_token = tokens_.size();  // none yet
  std::size_t star_pos = 0;
  while (pos < text.size()) {
    if (token < tokens_.size() && tokens_[token].kind == Kind::AnyRun) {
      star_token = token++;
      star_pos = pos;
      continue;
    }
    std::size_t next = pos;
    const char32_t c = next_char(text, next);
    if (token < tokens_.size() && token_matches(tokens_[token], c)) {
      ++token;
      pos = next;
      continue;
    }
    if (star_token == tokens_.size()) return false;
    token = star_token + 1;
    next_char(text, star_pos);
    pos = star_pos;
  }
  while (token < tokens_.size() && tokens_[token].kind == Kind::AnyRun) ++token;
  return token == tokens_.size();
}

}  // namespace shell::web
