// Percent-encoding by the URL Standard (https://url.spec.whatwg.org/#percent-encoded-bytes).
// The input of the encoders is UTF-8, so "UTF-8 percent-encode" works byte by byte.
#pragma once

#include <string>
#include <string_view>

namespace shell::web {

// https://url.spec.whatwg.org/#c0-control-percent-encode-set and the sets built on it.
enum class PercentEncodeSet {
  C0Control,
  Fragment,
  Query,
  SpecialQuery,
  Path,
  Userinfo,
  Component,
  FormUrlencoded,
};

enum class SpaceAsPlus { No, Yes };

// Whether `byte` is encoded by `set`; every byte above 0x7E is.
bool in_percent_encode_set(PercentEncodeSet set, unsigned char byte);

// https://url.spec.whatwg.org/#string-utf-8-percent-encode, appended to `out`.
void percent_encode_append(std::string& out, std::string_view utf8, PercentEncodeSet set,
                           SpaceAsPlus space_as_plus = SpaceAsPlus::No);
std::string percent_encode(std::string_view utf8, PercentEncodeSet set,
                           SpaceAsPlus space_as_plus = SpaceAsPlus::No);

// https://url.spec.whatwg.org/#percent-decode: "%XX" becomes the byte XX; a "%" without two hex
// digits after it stays as it is.
std::string percent_decode(std::string_view input);

bool is_ascii_hex_digit(char c);

}  // namespace shell::web
