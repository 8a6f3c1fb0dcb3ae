#include "shell/web/ipv6.h"

#include <optional>
#include <utility>

#include "shell/web/percent_encoding.h"
#include "shell/web/url.h"

namespace shell::web {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

// A cursor over the address text; -1 stands for the end of input.
class Cursor {
 public:
  explicit Cursor(std::string_view input) : input_(input) {}
  int c() const {
    return pointer_ < input_.size() ? static_cast<unsigned char>(input_[pointer_]) : -1;
  }
  bool at_end() const { return pointer_ >= input_.size(); }
  bool remaining_starts_with(char next) const {
    return pointer_ + 1 < input_.size() && input_[pointer_ + 1] == next;
  }
  void advance(std::size_t count = 1) { pointer_ += count; }
  void back(std::size_t count) { pointer_ -= count; }

 private:
  std::string_view input_;
  std::size_t pointer_ = 0;
};

// https://url.spec.whatwg.org/#concept-ipv6-parser, step 6.5: the dotted IPv4 tail that fills
// the last two pieces.
bool parse_ipv4_tail(Cursor& cursor, Ipv6Address& address, std::size_t& piece_index) {
  // 6.5.2. It must fit in two pieces.
  if (piece_index > 6) return false;
  int numbers_seen = 0;
  // 6.5.4. Up to four decimal numbers separated by dots.
  while (!cursor.at_end()) {
    std::optional<int> ipv4_piece;
    if (numbers_seen > 0) {
      if (cursor.c() != '.' || numbers_seen >= 4) return false;
      cursor.advance();
    }
    if (!is_digit(cursor.c())) return false;
    while (is_digit(cursor.c())) {
      const int number = cursor.c() - '0';
      if (!ipv4_piece) {
        ipv4_piece = number;
      } else if (*ipv4_piece == 0) {
        return false;  // no leading zeros
      } else {
        *ipv4_piece = *ipv4_piece * 10 + number;
      }
      if (*ipv4_piece > 255) return false;
      cursor.advance();
    }
    address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
    ++numbers_seen;
    if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
  }
  // 6.5.5. All four numbers.
  return numbers_seen == 4;
}

}  // namespace

// https://url.spec.whatwg.org/#concept-ipv6-parser
std::expected<Ipv6Address, ParseError> parse_ipv6(std::string_view input) {
  const auto invalid = std::unexpected(ParseError{"invalid IPv6 address"});
  // 1-4.
  Ipv6Address address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  Cursor cursor(input);
  // 5. A leading "::".
  if (cursor.c() == ':') {
    if (!cursor.remaining_starts_with(':')) return invalid;
    cursor.advance(2);
    ++piece_index;
    compress = piece_index;
  }
  // 6. The pieces.
  while (!cursor.at_end()) {
    // 6.1. Too many pieces.
    if (piece_index == 8) return invalid;
    // 6.2. The one "::".
    if (cursor.c() == ':') {
      if (compress) return invalid;
      cursor.advance();
      ++piece_index;
      compress = piece_index;
      continue;
    }
    // 6.3-6.4. Up to four hex digits.
    int value = 0;
    std::size_t length = 0;
    while (length < 4 && cursor.c() >= 0 && is_ascii_hex_digit(static_cast<char>(cursor.c()))) {
      value = value * 0x10 + hex_value(static_cast<char>(cursor.c()));
      cursor.advance();
      ++length;
    }
    // 6.5. An embedded IPv4 address.
    if (cursor.c() == '.') {
      if (length == 0) return invalid;
      cursor.back(length);
      if (!parse_ipv4_tail(cursor, address, piece_index)) return invalid;
      break;
    }
    // 6.6-6.7. A ":" must be followed by another piece.
    if (cursor.c() == ':') {
      cursor.advance();
      if (cursor.at_end()) return invalid;
    } else if (!cursor.at_end()) {
      return invalid;
    }
    // 6.8-6.9.
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  // 7. Move the pieces after "::" to the end.
  if (compress) {
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    // 8. Without "::" all eight pieces are needed.
    return invalid;
  }
  return address;
}

// https://url.spec.whatwg.org/#concept-ipv6-serializer
std::string serialize_ipv6(const Ipv6Address& address) {
  static constexpr char kHex[] = "0123456789abcdef";
  // 2. The first longest run of two or more zero pieces is compressed.
  std::optional<std::size_t> compress;
  std::size_t longest = 1;
  for (std::size_t i = 0; i < address.size();) {
    std::size_t run = 0;
    while (i + run < address.size() && address[i + run] == 0) ++run;
    if (run > longest) {
      longest = run;
      compress = i;
    }
    i += run == 0 ? 1 : run;
  }
  // 3-4.
  std::string out;
  bool ignore0 = false;
  for (std::size_t piece_index = 0; piece_index < address.size(); ++piece_index) {
    if (ignore0 && address[piece_index] == 0) continue;
    ignore0 = false;
    if (compress == piece_index) {
      out += piece_index == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    // Lower-case hex without leading zeros.
    const std::uint16_t piece = address[piece_index];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const int digit = (piece >> shift) & 0xF;
      if (digit != 0 || started || shift == 0) {
        out.push_back(kHex[digit]);
        started = true;
      }
    }
    if (piece_index != 7) out.push_back(':');
  }
  return out;
}

}  // namespace shell::web
