// Feeds arbitrary text to the first look at a page message: it must never crash, and on any valid
// JSON text without escapes it must agree with the JSON parser about the object and its top-level
// "key" and "id", and bound the depth of what the parser builds: what the bridge admits is what
// the parser then reads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/bridge/message_outline.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

std::size_t depth_of(const nlohmann::json& root) {
  std::size_t deepest = 0;
  std::vector<std::pair<const nlohmann::json*, std::size_t>> stack{{&root, 0}};
  while (!stack.empty()) {
    auto [value, depth] = stack.back();
    stack.pop_back();
    if (!value->is_structured()) continue;
    deepest = std::max(deepest, depth + 1);
    for (const auto& child : *value) stack.emplace_back(&child, depth + 1);
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const shell::MessageOutline outline = shell::outline_page_message(text);
  if (text.find('\\') != std::string_view::npos) return 0;
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return 0;

  require(outline.is_object == parsed.is_object());
  if (!parsed.is_object()) return 0;
  // Never shallower than the value the parser builds (deeper only where a repeated member was
  // replaced), so the depth limit bounds every walk over that value.
  require(outline.depth >= depth_of(parsed));
  auto key = parsed.find("key");
  const bool string_key = key != parsed.end() && key->is_string();
  require(outline.key.has_value() == string_key);
  if (string_key) require(*outline.key == key->get_ref<const std::string&>());
  auto id = parsed.find("id");
  require(outline.has_id == (id != parsed.end()));
  if (id != parsed.end()) {
    require(outline.id.has_value() == !id->is_structured());
    if (outline.id) require(nlohmann::json::parse(*outline.id) == *id);
  }
  return 0;
}
