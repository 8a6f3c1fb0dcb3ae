// The error of every URL Pattern step: a short display text.
#pragma once

#include <string>

namespace shell::web {

struct UrlPatternError {
  std::string message;
  const std::string& text() const { return message; }
  friend bool operator==(const UrlPatternError&, const UrlPatternError&) = default;
};

}  // namespace shell::web
