// The page-command bridge: checks each message a page posts (invoke key, access table) and hands
// admitted commands to the facility that runs them.
//
// Message from the page (JSON text): {"cmd": name, "args": object, "key": invoke key, "id": n}.
// Reply (JSON text): {"id": n, "ok": true, "value": ...} or {"id": n, "ok": false, "error": text}.
#pragma once

#include <string>
#include <string_view>

#include "shell/backend/backend.h"
#include "shell/bridge/command_host.h"

namespace shell {

// The internal command by which the page API fetches channel data; never refused by the check.
inline constexpr std::string_view kChannelFacilityName = "__shell";
inline constexpr std::string_view kFetchChannelDataCommand = "plugin:__shell|fetch_channel_data";

// The shell's bridge script with this run's invoke key in it.
std::string bridge_page_script(std::string_view invoke_key);

// Checks and runs one page message. A message without the right invoke key gets no reply and is
// only counted (reported now and then on standard error); every other message gets exactly one
// reply. The key, the size and the depth are checked before the message is parsed.
void handle_page_message(CommandHost& host, PageMessage message, PageReply reply);

}  // namespace shell
