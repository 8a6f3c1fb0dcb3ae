// Semantic versions (https://semver.org/spec/v2.0.0.html).
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "shell/web/parse_error.h"

namespace shell::web {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // the dot-separated identifiers after "-"
  std::vector<std::string> build;        // the dot-separated identifiers after "+"

  // major.minor.patch, then an optional "-" and pre-release identifiers, then an optional "+"
  // and build identifiers; nothing else (no "v", no spaces). Numbers above 2^64-1 and numeric
  // parts with a leading zero are errors.
  static std::expected<SemVer, ParseError> parse(std::string_view text);

  std::string to_string() const;

  friend bool operator==(const SemVer&, const SemVer&) = default;
};

}  // namespace shell::web
