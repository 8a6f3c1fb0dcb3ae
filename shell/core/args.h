// Reading a page command's argument object. Every reader checks the JSON type first: a page can
// send anything.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/platform/error.h"

namespace shell {

// A required text member.
std::expected<std::string, Error> text_arg(const nlohmann::json& args, std::string_view key);
// A text member that may be absent or null.
std::expected<std::optional<std::string>, Error> optional_text_arg(const nlohmann::json& args,
                                                                   std::string_view key);
// A required list of texts.
std::expected<std::vector<std::string>, Error> text_list_arg(const nlohmann::json& args,
                                                             std::string_view key);
// A required number.
std::expected<double, Error> number_arg(const nlohmann::json& args, std::string_view key);
// A required unsigned integer.
std::expected<std::uint64_t, Error> id_arg(const nlohmann::json& args, std::string_view key);

}  // namespace shell
