/*
 * Tests the file format and the file access apart from the facility. parse_saved_states must
 * accept only complete, well-formed files that map labels to a ten-field state, given either as
 * keyed members or as an array, and any fault rejects the whole file. format_saved_states writes a
 * fixed layout that parses back equal. replace_file and read_file_text are checked against real
 * files, folders, links and special files in a temp folder.
 */
#include <gmock/gmock.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "shell/platform/replace_file.h"
#include "shell/plugins/window_state/state_file_reader.h"
#include "shell/plugins/window_state/state_file_writer.h"
#include "tests/shell/plugins/window_state/temp_folder.h"

namespace shell::window_state {
namespace {

using ::testing::ElementsAre;

// Every field has a distinct value, so a swapped or misread field shows up in the comparison.
constexpr SavedState kSample{1366, 820, -8, 40, 100, 120, false, true, true, false};

std::string object_of(const std::string& members) {
  return R"({"main": {)" + members + "}}";
}

// The text `"width": 1366` is 13 characters long, so substr(13) keeps everything from the comma
// after it, letting a case replace just the width value.
const std::string kAllKeys =
    R"("width": 1366, "height": 820, "x": -8, "y": 40, "prev_x": 100, "prev_y": 120,)"
    R"( "maximized": false, "visible": true, "decorated": true, "fullscreen": false)";

struct LoadCase {
  std::string name;
  std::string text;
  std::optional<StateCache> expected;  // nothing: the whole file is rejected
};

std::vector<LoadCase> load_cases() {
  const StateCache sample = {{"main", kSample}};
  constexpr auto kU32Max = std::numeric_limits<std::uint32_t>::max();
  constexpr auto kI32Min = std::numeric_limits<std::int32_t>::min();
  constexpr auto kI32Max = std::numeric_limits<std::int32_t>::max();
  // Accepted cases come first, then rejected ones. Width and height must fit uint32 and the four
  // coordinates int32, booleans must be true or false, and -0 reads as 0. A label given twice
  // keeps its last state, while a key given twice inside one state rejects the file. The truncated
  // case keeps only the first 60 characters.
  return {
      {"all ten keys", object_of(kAllKeys), sample},
      {"keys in another order",
       object_of(
           R"("fullscreen": false, "decorated": true, "visible": true, "maximized": false,)"
           R"( "prev_y": 120, "prev_x": 100, "y": 40, "x": -8, "height": 820, "width": 1366)"),
       sample},
      {"other keys skipped, whatever their value",
       object_of(R"("zoom": 1.5, "monitor": {"name": "DP-1", "ids": [1, {"a": []}]}, )" + kAllKeys +
                 R"(, "tags": [null, "x"])"),
       sample},
      {"array of ten values",
       R"({"main": [1366, 820, -8, 40, 100, 120, false, true, true, false]})", sample},
      {"no windows", "{}", StateCache{}},
      {"two windows",
       R"({"a": [1, 2, 3, 4, 5, 6, true, false, false, true], "b": {)" + kAllKeys + "}}",
       StateCache{{"a", {1, 2, 3, 4, 5, 6, true, false, false, true}}, {"b", kSample}}},
      {"limits of the ranges",
       R"({"main": [4294967295, 0, -2147483648, 2147483647, -2147483648, 2147483647,)"
       R"( true, true, true, true]})",
       StateCache{
           {"main", {kU32Max, 0, kI32Min, kI32Max, kI32Min, kI32Max, true, true, true, true}}}},
      {"minus zero", R"({"main": [-0, -0, -0, 0, 0, 0, false, true, true, false]})",
       StateCache{{"main", {}}}},
      {"a label given twice keeps its last state",
       R"({"main": [9, 9, 9, 9, 9, 9, true, true, true, true], "main": {)" + kAllKeys + "}}",
       sample},

      {"missing key",
       object_of(R"("width": 1366, "height": 820, "x": -8, "y": 40, "prev_x": 100,)"
                 R"( "prev_y": 120, "maximized": false, "visible": true,)"
                 R"( "decorated": true)"),
       std::nullopt},
      {"repeated key", object_of(kAllKeys + R"(, "x": -8)"), std::nullopt},
      {"repeated key inside a second window",
       R"({"a": {)" + kAllKeys + R"(}, "b": {)" + kAllKeys + R"(, "visible": true}})",
       std::nullopt},
      {"text for a number", object_of(R"("width": "1366")" + kAllKeys.substr(13)), std::nullopt},
      {"fraction for a number", object_of(R"("width": 1366.0)" + kAllKeys.substr(13)),
       std::nullopt},
      {"number for a boolean", R"({"main": [1366, 820, -8, 40, 100, 120, 0, true, true, false]})",
       std::nullopt},
      {"null for a boolean", R"({"main": [1366, 820, -8, 40, 100, 120, null, true, true, false]})",
       std::nullopt},
      {"object for a number", R"({"main": [{}, 820, -8, 40, 100, 120, false, true, true, false]})",
       std::nullopt},
      {"negative width", R"({"main": [-1, 820, -8, 40, 100, 120, false, true, true, false]})",
       std::nullopt},
      {"width over 32 bits",
       R"({"main": [4294967296, 820, -8, 40, 100, 120, false, true, true, false]})", std::nullopt},
      {"x over 32 bits",
       R"({"main": [1366, 820, 2147483648, 40, 100, 120, false, true, true, false]})",
       std::nullopt},
      {"prev_y under 32 bits",
       R"({"main": [1366, 820, -8, 40, 100, -2147483649, false, true, true, false]})",
       std::nullopt},
      {"array of nine", R"({"main": [1366, 820, -8, 40, 100, 120, false, true, true]})",
       std::nullopt},
      {"array of eleven", R"({"main": [1366, 820, -8, 40, 100, 120, false, true, true, false, 1]})",
       std::nullopt},
      {"state that is a number", R"({"main": 5})", std::nullopt},
      {"top level an array", "[" + object_of(kAllKeys) + "]", std::nullopt},
      {"top level a number", "42", std::nullopt},
      {"top level null", "null", std::nullopt},
      {"truncated file", object_of(kAllKeys).substr(0, 60), std::nullopt},
      {"text after the object", object_of(kAllKeys) + " {}", std::nullopt},
      {"empty file", "", std::nullopt},
      {"blanks only", " \n", std::nullopt},
  };
}

TEST(LoadingSavedStates, AcceptsWholeValidFilesOnly) {
  for (const LoadCase& c : load_cases()) {
    auto loaded = parse_saved_states(c.text);
    if (c.expected) {
      // For an accepted case that fails to parse, the parser's own error message is shown.
      ASSERT_TRUE(loaded.has_value()) << c.name << ": " << loaded.error().display();
      EXPECT_EQ(*loaded, *c.expected) << c.name;
    } else {
      EXPECT_FALSE(loaded.has_value()) << c.name;
    }
  }
}

TEST(WritingSavedStates, OneWindowIsWrittenKeyByKeyWithFourBlanks) {
  const SavedState state{1366, 820, 277, 130, 0, 0, false, true, true, false};
  // The layout uses two blanks per nesting level, so keys sit four blanks in, with no trailing
  // newline. An empty cache writes just "{}".
  EXPECT_EQ(format_saved_states({{"main", state}}),
            "{\n"
            "  \"main\": {\n"
            "    \"width\": 1366,\n"
            "    \"height\": 820,\n"
            "    \"x\": 277,\n"
            "    \"y\": 130,\n"
            "    \"prev_x\": 0,\n"
            "    \"prev_y\": 0,\n"
            "    \"maximized\": false,\n"
            "    \"visible\": true,\n"
            "    \"decorated\": true,\n"
            "    \"fullscreen\": false\n"
            "  }\n"
            "}");
  EXPECT_EQ(format_saved_states({}), "{}");
}

TEST(WritingSavedStates, WhatIsWrittenReadsBackTheSame) {
  // The first label holds a quote, a backslash, control characters and a byte below 0x20, which
  // must be escaped to read back. The third label is a non-ASCII byte sequence, and the values
  // reach the integer limits.
  const StateCache cache = {
      {"main", kSample},
      {"quote\" back\\slash\nline\ttab\x01",
       {0, 1, -1, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max(), 0, true, false, false, true}},
      {"\xc3\xa9t\xc3\xa9",
       {std::numeric_limits<std::uint32_t>::max(), 2, 3, 4, 5, 6, false, false, true, true}},
  };
  const std::string text = format_saved_states(cache);
  auto loaded = parse_saved_states(text);
  ASSERT_TRUE(loaded.has_value()) << text;
  EXPECT_EQ(*loaded, cache);
  EXPECT_NE(text.back(), '\n');
}

// An error becomes "<message>", so EXPECT_EQ shows why the read failed.
std::string read_back(const std::filesystem::path& path) {
  auto text = read_file_text(path);
  return text ? *text : "<" + text.error().display() + ">";
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST(ReplacingTheFile, CreatesMissingFoldersAndWritesTheText) {
  testing::TempFolder temp;
  const auto path = temp.path() / "roaming" / "in.pellary.dealer.desktop" / ".window-state.json";
  // replace_file creates both missing folder levels, and only the target file remains afterwards,
  // with no leftover side file.
  ASSERT_TRUE(replace_file(path, "{}").has_value());
  EXPECT_EQ(read_back(path), "{}");
  EXPECT_THAT(names_in(path.parent_path()), ElementsAre(".window-state.json"));
}

TEST(ReplacingTheFile, ReplacesAnEarlierFileWholeAndLeavesNoOtherFile) {
  testing::TempFolder temp;
  const auto path = temp.path() / ".window-state.json";
  const std::string longer(20000, 'x');  // more than one read chunk
  ASSERT_TRUE(replace_file(path, longer).has_value());
  // The shorter second text must replace the whole longer first one, leaving no tail of x's.
  ASSERT_TRUE(replace_file(path, format_saved_states({{"main", kSample}})).has_value());
  EXPECT_EQ(read_back(path), format_saved_states({{"main", kSample}}));
  EXPECT_THAT(names_in(temp.path()), ElementsAre(".window-state.json"));
}

TEST(ReplacingTheFile, AFailedReplaceKeepsWhatWasThereAndCleansUp) {
  testing::TempFolder temp;
  // A folder in the file's place cannot be replaced by a file.
  const auto path = temp.path() / ".window-state.json";
  // With a folder standing in the file's place, the replace fails, the folder and its content
  // survive, and no side file is left in temp.
  std::filesystem::create_directories(path / "inside");
  EXPECT_FALSE(replace_file(path, "{}").has_value());
  EXPECT_TRUE(std::filesystem::is_directory(path / "inside"));
  EXPECT_THAT(names_in(temp.path()), ElementsAre(".window-state.json"));

  // A parent that is a file: the folder cannot be made.
  const auto blocked = temp.path() / "file" / ".window-state.json";
  // A regular file where the parent folder should be keeps the folder from being made, so the
  // replace fails.
  std::ofstream(temp.path() / "file") << "not a folder";
  EXPECT_FALSE(replace_file(blocked, "{}").has_value());
}

TEST(ReadingTheFile, MissingFileIsAnError) {
  testing::TempFolder temp;
  EXPECT_FALSE(read_file_text(temp.path() / "absent.json").has_value());
}

// What may stand in the file's place. Each case makes it at `path`; a refused one must come back
// at once with an error, without reading what it offers.
struct FileKindCase {
  std::string name;
  std::function<void(const std::filesystem::path& path)> make;
  bool read;
};

std::vector<FileKindCase> file_kind_cases() {
  // Creates an empty file and extends it with resize_file to exactly the given size without
  // writing its content.
  auto sized = [](std::uintmax_t size) {
    return [size](const std::filesystem::path& path) {
      std::ofstream(path, std::ios::binary) << "";
      std::filesystem::resize_file(path, size);
    };
  };
  std::vector<FileKindCase> cases = {
      {"a small file", sized(300), true},
      {"a file of the largest size", sized(MAX_STATE_FILE_SIZE), true},
      {"a file one byte larger", sized(MAX_STATE_FILE_SIZE + 1), false},
      {"a file of a gigabyte", sized(std::uintmax_t{1} << 30), false},
      {"a folder", [](const auto& path) { std::filesystem::create_directory(path); }, false},
  };
#ifndef _WIN32
  const std::vector<FileKindCase> posix_cases = {
      {"a link to a small file",
       [](const auto& path) {
         // A link to a regular file is followed and read like the file itself.
         std::ofstream(path.string() + ".real") << "{}";
         std::filesystem::create_symlink(path.string() + ".real", path);
       },
       true},
      // Opening a pipe for reading waits for a writer unless told not to.
      {"a pipe nobody writes to", [](const auto& path) { ::mkfifo(path.c_str(), 0600); }, false},
      // Endless zeros, each read "succeeds".
      {"a link to /dev/zero",
       [](const auto& path) { std::filesystem::create_symlink("/dev/zero", path); }, false},
  };
  cases.insert(cases.end(), posix_cases.begin(), posix_cases.end());
#endif
  return cases;
}

TEST(ReadingTheFile, OnlyARegularFileOfASmallSizeIsRead) {
  // Each case gets its own temp folder, so a pipe or link from one case cannot affect the next.
  // Any text that is returned must stay within the size limit.
  for (const FileKindCase& c : file_kind_cases()) {
    testing::TempFolder temp;
    const auto path = temp.path() / ".window-state.json";
    c.make(path);
    auto text = read_file_text(path);
    EXPECT_EQ(text.has_value(), c.read) << c.name;
    if (text) {
      EXPECT_LE(text->size(), MAX_STATE_FILE_SIZE) << c.name;
    }
  }
}

}  // namespace
}  // namespace shell::window_state
