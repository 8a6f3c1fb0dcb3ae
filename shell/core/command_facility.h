// A facility whose page commands are a table of handlers by command name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "shell/runtime/app_handle.h"
#include "shell/runtime/facility.h"

namespace shell {

using CommandHandler = std::function<CommandResult(const AppHandle&, const Invocation&)>;
using CommandHandlers = std::map<std::string, CommandHandler, std::less<>>;

// Looks up page commands by name in a fixed table of handlers; the facility's name is set once at
// construction.
class CommandFacility : public Facility {
 public:
  CommandFacility(std::string name, CommandHandlers handlers)
      : name_(std::move(name)), handlers_(std::move(handlers)) {}

  std::string_view name() const override { return name_; }

  // Returns nullopt when no handler matches, so an empty table answers every command as unhandled.
  // Otherwise the handler's success or error is passed through unchanged.
  std::optional<CommandResult> invoke(const AppHandle& app, const Invocation& call) override {
    auto handler = handlers_.find(call.command);
    if (handler == handlers_.end()) return std::nullopt;
    return handler->second(app, call);
  }

 private:
  std::string name_;
  // The transparent std::less<> lets find take any string-like key without building a std::string.
  CommandHandlers handlers_;
};

}  // namespace shell
