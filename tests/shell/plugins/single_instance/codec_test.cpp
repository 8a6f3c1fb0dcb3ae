// The hand-over data and its framing, as both ends of a hand-over see them.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "shell/plugins/single_instance/handover.h"

namespace si = shell::single_instance;
using namespace std::string_literals;

namespace {

// UTF-8 bytes of U+FFFD, which the expected values put in place of bytes that are not valid UTF-8.
const std::string FFFD = "\xEF\xBF\xBD";

// A nullopt in expected means the message id is rejected.
struct DecodeCase {
  const char* name;
  std::uint32_t message_id;
  std::string data;
  std::optional<si::Handover> expected;
};

// gtest prints the case by its name instead of dumping its bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) {
  *out << c.name;
}

class DecodeHandover : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeHandover, GivesWorkingDirectoryAndArguments) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(si::decode_handover(c.message_id, c.data), c.expected);
}

// Id 1543 splits on every NUL and treats '|' as text. Id 1542 splits on '|' and ends at the first
// NUL, so "cwd|p|a\0b|c" gives cwd, then p and a. Other ids give nullopt. Each broken sequence
// becomes one FFFD. "a\xFF" is closed before "b" because a hex escape would otherwise swallow the
// hex digit b.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeHandover,
    testing::Values(
        DecodeCase{
            "nul_separated", 1543, "/home/d\0/usr/bin/pellary\0in.pellary.dealer://auth?code=abc"s,
            si::Handover{"/home/d", {"/usr/bin/pellary", "in.pellary.dealer://auth?code=abc"}}},
        DecodeCase{"bar_separated", 1542, "C:\\work|C:\\p.exe|in.pellary.dealer://x"s,
                   si::Handover{"C:\\work", {"C:\\p.exe", "in.pellary.dealer://x"}}},
        DecodeCase{"bar_form_ends_at_first_nul", 1542, "cwd|p|a\0b|c"s,
                   si::Handover{"cwd", {"p", "a"}}},
        DecodeCase{"bar_form_leading_nul", 1542, "\0cwd|p"s, si::Handover{"", {}}},
        DecodeCase{"bar_is_text_in_nul_form", 1543, "a|b\0c|d"s, si::Handover{"a|b", {"c|d"}}},
        DecodeCase{"nul_is_text_in_bar_form_never", 1542, "a|b|"s, si::Handover{"a", {"b", ""}}},
        DecodeCase{"empty_argument_kept", 1543, "cwd\0p\0\0last"s,
                   si::Handover{"cwd", {"p", "", "last"}}},
        DecodeCase{"trailing_separator", 1543, "cwd\0p\0"s, si::Handover{"cwd", {"p", ""}}},
        DecodeCase{"only_separator", 1543, "\0"s, si::Handover{"", {""}}},
        DecodeCase{"no_separator", 1543, "just the directory"s,
                   si::Handover{"just the directory", {}}},
        DecodeCase{"no_separator_bar_form", 1542, "dir"s, si::Handover{"dir", {}}},
        DecodeCase{"no_data", 1543, ""s, si::Handover{"", {}}},
        DecodeCase{"no_data_bar_form", 1542, ""s, si::Handover{"", {}}},
        DecodeCase{"non_ascii_kept", 1543, "/home/j\xC3\xBCrgen\0p\0\xF0\x9F\x98\x80"s,
                   si::Handover{"/home/j\xC3\xBCrgen", {"p", "\xF0\x9F\x98\x80"}}},
        DecodeCase{"invalid_byte", 1543,
                   "a\xFF"
                   "b\0p"s,
                   si::Handover{"a" + FFFD + "b", {"p"}}},
        DecodeCase{"truncated_before_separator", 1542, "ab\xE2\x82|x"s,
                   si::Handover{"ab" + FFFD, {"x"}}},
        DecodeCase{"truncated_at_end", 1543, "d\0p\0\xF0\x9F\x92"s, si::Handover{"d", {"p", FFFD}}},
        DecodeCase{"other_identifier", 1544, "cwd\0p"s, std::nullopt},
        DecodeCase{"zero_identifier", 0, "cwd\0p"s, std::nullopt}),
    [](const testing::TestParamInfo<DecodeCase>& param_info) {
      // Test names must be identifiers, so every case name uses underscores.
      return std::string(param_info.param.name);
    });

TEST(EncodeHandover, DecodesBackToTheSameLaunch) {
  const std::vector<std::string> arguments{"/usr/bin/pellary", "", "a|b",
                                           "in.pellary.dealer://auth?code=abc", ""};
  // Each argument is preceded by a NUL, so an empty last argument leaves a trailing NUL, and the
  // round trip keeps it.
  const std::string data = si::encode_handover("/tmp/w d", arguments);
  EXPECT_EQ(data, "/tmp/w d\0/usr/bin/pellary\0\0a|b\0in.pellary.dealer://auth?code=abc\0"s);
  EXPECT_EQ(si::decode_handover(si::HANDOVER_MESSAGE, data), (si::Handover{"/tmp/w d", arguments}));
}

TEST(InstanceNames, AppendSuffixesToTheIdentifier) {
  const si::InstanceNames names = si::instance_names("in.pellary.dealer.desktop");
  EXPECT_EQ(names.mutex, "in.pellary.dealer.desktop-sim");
  EXPECT_EQ(names.window_class, "in.pellary.dealer.desktop-sic");
  EXPECT_EQ(names.window_title, "in.pellary.dealer.desktop-siw");
}

// Bytes 07 06 are 1543 little-endian, and 04 00 00 00 is the data length. The decoded header's
// length bytes 00 00 10 00 read as 0x100000, which must equal MAX_FRAME_DATA.
TEST(Frame, HeaderIsLittleEndianIdentifierAndLength) {
  const std::string frame = si::encode_frame(si::HANDOVER_MESSAGE, "ab\0c"s);
  EXPECT_EQ(frame, "\x07\x06\0\0\x04\0\0\0ab\0c"s);
  const std::array<unsigned char, 8> header{0x06, 0x06, 0, 0, 0x00, 0x00, 0x10, 0x00};
  const si::FrameHeader decoded = si::decode_frame_header(header);
  EXPECT_EQ(decoded.message_id, si::LEGACY_HANDOVER_MESSAGE);
  EXPECT_EQ(decoded.data_length, si::MAX_FRAME_DATA);
}

}  // namespace
