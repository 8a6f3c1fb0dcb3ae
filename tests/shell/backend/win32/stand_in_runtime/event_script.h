// The events a test asks the stand-in runtime to raise, read from the file named by
// WEBVIEW2_STAND_IN_SCRIPT. One event a line, fields separated by tabs (escaped as in the call
// log); the test may append lines while the program runs. Lines:
//   navigate URI               a top-level navigation the page starts
//   redirect URI TARGET        a navigation to URI that the server redirects to TARGET
//   frame-navigate URI         a navigation inside a frame
//   message SOURCE JSON        the document at SOURCE posts a message (JSON: the posted value)
//   new-window URI USER        the page asks for a new window (USER: 1 when a user gesture did)
//   process-failed KIND        a process of the web view fails (COREWEBVIEW2_PROCESS_FAILED_KIND)
//   title TEXT                 the document's title changes
//   wait MS                    the next event comes MS milliseconds later
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stand_in {

struct ScriptEvent {
  std::string kind;
  std::vector<std::string> fields;
};

// Undoes the escaping of one field.
std::string unescaped(std::string_view field);

// Splits one line; nothing for a blank or comment line.
std::optional<ScriptEvent> parse_script_line(std::string_view line);

// Follows the script file: each call returns the complete lines added since the last one.
class ScriptReader {
 public:
  std::vector<std::string> read_new_lines();

 private:
  std::uint64_t offset_ = 0;
  std::string partial_;
};

}  // namespace stand_in
