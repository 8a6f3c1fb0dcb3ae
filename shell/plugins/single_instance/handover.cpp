/*
 * Builds the per-application names. Turns a launch's working directory and arguments into
 * hand-over data and back. Writes and reads the 8-byte frame header used on Linux. Both hand-over
 * formats decode to the same Handover, so a running instance accepts data in either form.
 */
#include "shell/plugins/single_instance/handover.h"

#include "shell/web/utf.h"

namespace shell::single_instance {
namespace {

// The working directory up to the first separator, then one argument per separator; empty parts
// are kept, and text without a separator is all working directory.
Handover split_handover(std::string_view text, char separator) {
  Handover handover;
  const std::size_t first = text.find(separator);
  handover.working_directory = std::string(text.substr(0, first));
  if (first == std::string_view::npos) return handover;
  std::size_t start = first + 1;
  while (true) {
    const std::size_t next = text.find(separator, start);
    // When no separator follows, next is npos and the count covers the rest of the text; for
    // example "dir\0a\0\0b" yields "dir" and the arguments "a", "" and "b".
    handover.arguments.emplace_back(text.substr(start, next - start));
    if (next == std::string_view::npos) break;
    start = next + 1;
  }
  return handover;
}

void append_u32_le(std::string& out, std::uint32_t value) {
  // Least significant byte first: 1543 (0x0607) becomes the bytes 07 06 00 00.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

std::uint32_t read_u32_le(std::span<const unsigned char, 4> bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

InstanceNames instance_names(std::string_view identifier) {
  const std::string base(identifier);
  return {base + "-sim", base + "-sic", base + "-siw"};
}

std::string encode_handover(std::string_view working_directory,
                            std::span<const std::string> arguments) {
  std::string data(working_directory);
  for (const std::string& argument : arguments) {
    // Each argument is preceded, not followed, by a NUL. No arguments gives just the directory,
    // and one empty argument gives the directory plus one NUL, which decodes back to one empty
    // argument.
    data.push_back('\0');
    data += argument;
  }
  return data;
}

std::optional<Handover> decode_handover(std::uint32_t message_id, std::string_view data) {
  if (message_id == HANDOVER_MESSAGE) {
    return split_handover(web::utf8_sanitize(data), '\0');
  }
  if (message_id == LEGACY_HANDOVER_MESSAGE) {
    // The legacy data is cut at its first NUL, and only then split on '|'.
    return split_handover(web::utf8_sanitize(data.substr(0, data.find('\0'))), '|');
  }
  return std::nullopt;
}

std::string encode_frame(std::uint32_t message_id, std::string_view data) {
  std::string frame;
  frame.reserve(FRAME_HEADER_SIZE + data.size());
  append_u32_le(frame, message_id);
  // The receiver drops any frame whose length is above MAX_FRAME_DATA (1 MiB).
  append_u32_le(frame, static_cast<std::uint32_t>(data.size()));
  frame += data;
  return frame;
}

FrameHeader decode_frame_header(std::span<const unsigned char, FRAME_HEADER_SIZE> header) {
  // The first four bytes are the message identifier and the last four are the data length.
  return {read_u32_le(header.first<4>()), read_u32_le(header.last<4>())};
}

}  // namespace shell::single_instance
