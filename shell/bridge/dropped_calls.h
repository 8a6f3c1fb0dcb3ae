// Counts the page messages dropped for a missing or wrong invoke key. A hostile frame can post any
// number of them, so nothing is kept per call and only the 1st, 2nd, 4th, 8th... drop is reported:
// a few lines on standard error however many arrive, never the key itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

class DroppedCalls {
 public:
  // Counts one dropped call; returns the line to report, when this one is due. Thread-safe.
  std::optional<std::string> count(std::string_view page_address, std::string_view window_label,
                                   std::string_view problem);
  std::uint64_t total() const { return total_.load(); }

 private:
  std::atomic<std::uint64_t> total_{0};
};

}  // namespace shell
