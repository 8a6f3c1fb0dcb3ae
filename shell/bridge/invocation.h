// One admitted page command as the command bridge hands it on, and the answer it expects back.
#pragma once

#include <expected>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/platform/error.h"

namespace shell {

class MatchingGrants;

// One admitted page command, as the command bridge hands it to the facility that runs it.
struct Invocation {
  std::string command;  // the part after "plugin:<facility>|"
  nlohmann::json args;  // the argument object the page sent (an object, possibly empty)
  std::string window_label;
  std::string webview_label;
  const MatchingGrants* grants = nullptr;  // the grants that admitted the call
};

// A command's answer: a JSON value, or an error text that rejects the page's promise.
using CommandResult = std::expected<nlohmann::json, Error>;

}  // namespace shell
