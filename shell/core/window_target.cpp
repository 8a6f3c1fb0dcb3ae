/*
 * Resolves the window a command is about from the optional "label" argument, falling back to the
 * calling window. An unknown label is a "not found" error.
 */
#include "shell/core/window_target.h"

#include "shell/core/args.h"

namespace shell {

std::expected<Window*, Error> target_window(const AppHandle& app, const Invocation& call) {
  auto label = optional_text_arg(call.args, "label");
  if (!label) return std::unexpected(label.error());
  std::string wanted = label->value_or(call.window_label);
  Window* window = app.window(wanted);
  if (window == nullptr) return std::unexpected(Error("window `" + wanted + "` not found"));
  return window;
}

}  // namespace shell
