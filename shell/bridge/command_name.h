// A page command's name taken apart: "plugin:<facility>|<command>[|...]" or an application
// command (any name without the "plugin:" prefix).
#pragma once

#include <string_view>

namespace shell {

struct CommandName {
  bool is_facility_command = false;
  std::string_view facility;  // up to the first "|" after "plugin:"
  std::string_view command;   // up to the next "|" or the end; empty without a "|"
};

// Views into `name`: they live as long as the text it refers to.
constexpr CommandName split_command_name(std::string_view name) {
  constexpr std::string_view kPrefix = "plugin:";
  if (!name.starts_with(kPrefix)) return CommandName{false, {}, name};
  std::string_view rest = name.substr(kPrefix.size());
  std::size_t bar = rest.find('|');
  if (bar == std::string_view::npos) return CommandName{true, rest, {}};
  std::string_view command = rest.substr(bar + 1);
  return CommandName{true, rest.substr(0, bar), command.substr(0, command.find('|'))};
}

}  // namespace shell
