#include "shell/bridge/dropped_calls.h"

#include <bit>

namespace shell {
namespace {

// A page address can be a data: address of any length; the line names only its start.
constexpr std::size_t kAddressShown = 200;

}  // namespace

std::optional<std::string> DroppedCalls::count(std::string_view page_address,
                                               std::string_view window_label,
                                               std::string_view problem) {
  const std::uint64_t total = ++total_;
  if (!std::has_single_bit(total)) return std::nullopt;
  std::string address(page_address.substr(0, kAddressShown));
  if (page_address.size() > kAddressShown) address += "...";
  return "shell: dropped " + std::to_string(total) +
         (total == 1 ? " page command" : " page commands") +
         " without the right invoke key so far; the last from `" + address + "` in window `" +
         std::string(window_label) + "`: the invoke key was " + std::string(problem) + "\n";
}

}  // namespace shell
