// The one failure of the web primitives' parsers (URL, host, URL Pattern, glob, regular
// expression, semantic version, international domain name): a short lower-case display text
// such as "relative URL without a base" or "invalid port number", shown as it is.
#pragma once

#include <string>

namespace shell::web {

struct ParseError {
  std::string message;
  friend bool operator==(const ParseError&, const ParseError&) = default;
};

}  // namespace shell::web
