// Built-in values always parse; one that does not is a broken build and stops the process.
#pragma once

#include <expected>
#include <string>
#include <utility>

#include "shell/platform/error.h"
#include "shell/platform/fatal.h"
#include "shell/web/parse_error.h"

namespace config {

inline const std::string& error_text(const shell::web::ParseError& error) {
  return error.message;
}
inline std::string error_text(const shell::Error& error) {
  return error.debug();
}

template <class T, class E>
T unwrap_built_in(std::expected<T, E> result) {
  if (!result) shell::fail_fast("built-in value failed to parse: " + error_text(result.error()));
  return std::move(*result);
}

}  // namespace config
