// The shell's one error value: a display text, and a debug text that may say more.
#pragma once

#include <string>
#include <utility>

namespace shell {

struct Error {
  std::string message;
  std::string debug_detail;  // empty: the debug text is the message

  Error() = default;
  explicit Error(std::string text) : message(std::move(text)) {}
  Error(std::string text, std::string detail)
      : message(std::move(text)), debug_detail(std::move(detail)) {}

  const std::string& display() const { return message; }
  std::string debug() const { return debug_detail.empty() ? message : debug_detail; }
};

}  // namespace shell
