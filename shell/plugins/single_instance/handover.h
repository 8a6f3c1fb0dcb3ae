// What two launches of the program agree on: the names that find the running instance, the
// message identifiers, the layout of the hand-over data, the retries and the time-out. Both
// platform carriers use these unchanged.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell::single_instance {

// Names formed from the application identifier.
struct InstanceNames {
  std::string mutex;         // identifier + "-sim": who runs first
  std::string window_class;  // identifier + "-sic"
  std::string window_title;  // identifier + "-siw": also the Linux socket's file name
};
InstanceNames instance_names(std::string_view identifier);

// Hand-over message identifiers: NUL-separated data, and the older "|"-separated form.
inline constexpr std::uint32_t HANDOVER_MESSAGE = 1543;
inline constexpr std::uint32_t LEGACY_HANDOVER_MESSAGE = 1542;

// A later launch looks for the running instance this often, this far apart...
inline constexpr int LOOKUP_ATTEMPTS = 40;
inline constexpr std::chrono::milliseconds LOOKUP_INTERVAL{25};
// ...and gives it this long to take the message and answer.
inline constexpr std::chrono::milliseconds SEND_TIMEOUT{10'000};
// The exit code of a later launch, whether or not the hand-over got through.
inline constexpr int LATER_LAUNCH_EXIT_CODE = 0;

// A later launch's working directory and arguments (the program path first).
struct Handover {
  std::string working_directory;
  std::vector<std::string> arguments;
  friend bool operator==(const Handover&, const Handover&) = default;
};

// The data of a HANDOVER_MESSAGE: the working directory, then a NUL byte before each argument.
std::string encode_handover(std::string_view working_directory,
                            std::span<const std::string> arguments);

// Decodes the data of either message identifier, invalid UTF-8 replaced by U+FFFD; nothing for
// any other identifier.
std::optional<Handover> decode_handover(std::uint32_t message_id, std::string_view data);

// The Linux carrier's framing of one message: message identifier and data length as 32-bit
// little-endian numbers, then the data. The receiver answers FRAME_ANSWER once the handler ran.
inline constexpr std::size_t FRAME_HEADER_SIZE = 8;
inline constexpr std::uint32_t MAX_FRAME_DATA = 1u << 20;
inline constexpr char FRAME_ANSWER = 1;

struct FrameHeader {
  std::uint32_t message_id = 0;
  std::uint32_t data_length = 0;
};
std::string encode_frame(std::uint32_t message_id, std::string_view data);
FrameHeader decode_frame_header(std::span<const unsigned char, FRAME_HEADER_SIZE> header);

}  // namespace shell::single_instance
