/*
 * Finds the folder that holds the web-process page-channel module and points a WebKit context at
 * it. A folder the caller chose is the only one tried; otherwise the folder beside the running
 * program comes first, then the install location. The context then gets the folder plus the
 * handler name, the message size limit and the function name as its initialization data.
 */
#include "shell/backend/gtk/page_extension.h"

#include <string>
#include <system_error>

#include "shell/runtime/page_bridge.h"

namespace shell::gtk {

namespace {

constexpr const char* kModuleName = "libpellary_page_channel.so";

#ifndef PELLARY_PAGE_EXTENSION_INSTALL_DIR
#define PELLARY_PAGE_EXTENSION_INSTALL_DIR ""
#endif

bool holds_module(const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  std::error_code error;
  // The error_code overload makes an unreadable folder count as holding no module instead of
  // throwing.
  return std::filesystem::is_regular_file(folder / kModuleName, error);
}

}  // namespace

std::optional<std::filesystem::path> page_extension_folder(const std::filesystem::path& chosen) {
  if (!chosen.empty()) {
    if (holds_module(chosen)) return chosen;
    // A chosen folder without the module gives none and never falls back to the other locations.
    return std::nullopt;
  }
  std::error_code error;
  // When the program's own path cannot be read, the folder beside it is skipped.
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    auto beside = program.parent_path() / "pellary-web-extensions";
    if (holds_module(beside)) return beside;
  }
  const std::filesystem::path installed(PELLARY_PAGE_EXTENSION_INSTALL_DIR);
  if (holds_module(installed)) return installed;
  return std::nullopt;
}

void use_page_extension(WebKitWebContext* context, const std::filesystem::path& folder) {
  webkit_web_context_set_web_extensions_directory(context, folder.c_str());
  const std::string message_name(kMessageHandlerName);
  const std::string function_name(kPageChannelFunctionName);
  // The tuple's order (string, 64-bit unsigned, string) matches the "(sts)" format.
  webkit_web_context_set_web_extensions_initialization_user_data(
      context, g_variant_new("(sts)", message_name.c_str(),
                             static_cast<guint64>(kMaxPageMessageBytes), function_name.c_str()));
}

}  // namespace shell::gtk
