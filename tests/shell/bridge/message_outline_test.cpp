// The first look at a page message: where its top-level key and id are, read past strings,
// nesting and hostile layouts without parsing.
#include "shell/bridge/message_outline.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace shell {
namespace {

// One text and what its outline must report: whether the top level is an object, the top-level key
// and id, and the deepest nesting.
struct OutlineCase {
  std::string name;
  std::string text;
  bool is_object;
  std::optional<std::string> key;
  std::optional<std::string> id;
  std::size_t depth;
};

void PrintTo(const OutlineCase& c, std::ostream* out) {
  *out << c.name;
}

class Outline : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(Outline, FindsTheTopLevelMembers) {
  const OutlineCase& c = GetParam();
  MessageOutline outline = outline_page_message(c.text);
  EXPECT_EQ(outline.is_object, c.is_object);
  // key holds the string's contents without quotes, while id is the raw value text, so a string id
  // keeps its quotes as "x-1" does.
  EXPECT_EQ(outline.key ? std::optional<std::string>(*outline.key) : std::nullopt, c.key);
  EXPECT_EQ(outline.id ? std::optional<std::string>(*outline.id) : std::nullopt, c.id);
  // Objects and arrays both count: in the first row the top object, args, the array and the inner
  // object make 4.
  EXPECT_EQ(outline.depth, c.depth);
}

// Wrapped in {"args": ...} this reaches depth 100,001, and the key after it must still be found. A
// top-level array or empty text reports depth 0 and no members, and an unterminated key string is
// dropped while the id before it stays.
const std::string kDeep = std::string(100'000, '[') + std::string(100'000, ']');

INSTANTIATE_TEST_SUITE_P(
    Table, Outline,
    ::testing::Values(
        OutlineCase{"as_the_page_script_posts",
                    R"({"cmd":"c","args":{"a":[1,{"b":2}]},"key":"k1","id":12})", true, "k1", "12",
                    4},
        OutlineCase{"blanks_and_string_id", " {\n \"id\" : \"x-1\" ,\t\"key\" : \"k\" } ", true,
                    "k", R"("x-1")", 1},
        OutlineCase{"key_after_deep_args", R"({"args":)" + kDeep + R"(,"key":"k","id":-1.5e3})",
                    true, "k", "-1.5e3", 100'001},
        OutlineCase{"nested_key_is_not_the_key", R"({"args":{"key":"k","id":1}})", true,
                    std::nullopt, std::nullopt, 2},
        OutlineCase{"brackets_and_quotes_inside_strings",
                    R"({"cmd":"}{\"key\":\"no\"}[","key":"k"})", true, "k", std::nullopt, 1},
        OutlineCase{"last_key_counts", R"({"key":"a","key":"b"})", true, "b", std::nullopt, 1},
        OutlineCase{"key_not_a_string", R"({"key":["k"],"id":{"n":1}})", true, std::nullopt,
                    std::nullopt, 2},
        OutlineCase{"escaped_name_is_not_the_key", R"({"k\u0065y":"k"})", true, std::nullopt,
                    std::nullopt, 1},
        OutlineCase{"array_at_the_top", R"([{"key":"k"}])", false, std::nullopt, std::nullopt, 0},
        OutlineCase{"unterminated", R"({"id":7,"key":"k)", true, std::nullopt, "7", 1},
        OutlineCase{"empty", "", false, std::nullopt, std::nullopt, 0}),
    [](const ::testing::TestParamInfo<OutlineCase>& param) { return param.param.name; });

}  // namespace
}  // namespace shell
