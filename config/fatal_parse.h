// Built-in values always parse; one that does not is a broken build and stops the process.
#pragma once

#include <expected>
#include <string>
#include <type_traits>
#include <utility>

#include "shell/platform/fatal.h"

namespace config {

namespace detail {
template <class E>
std::string error_text(const E& error) {
  if constexpr (std::is_convertible_v<const E&, std::string>)
    return std::string(error);
  else
    return error.text();
}
}  // namespace detail

template <class T, class E>
T unwrap_built_in(std::expected<T, E> result) {
  if (!result)
    shell::fail_fast("built-in value failed to parse: " + detail::error_text(result.error()));
  return std::move(*result);
}

}  // namespace config
