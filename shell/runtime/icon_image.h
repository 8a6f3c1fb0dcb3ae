// An icon as red-green-blue-alpha pixels, four bytes each, rows from the top, no padding.
#pragma once

#include <cstdint>
#include <vector>

namespace shell {

struct IconImage {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const IconImage&, const IconImage&) = default;
};

}  // namespace shell
