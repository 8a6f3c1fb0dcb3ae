/*
 * Typed readers for a command's argument object. Each reader looks up `key` through `member`,
 * which treats a non-object `args` like one without the key. Each then checks the JSON type before
 * converting. A missing or wrongly typed member gives an Error of the form "invalid argument
 * `key`: expected ...".
 */
#include "shell/core/args.h"

namespace shell {
namespace {

Error invalid(std::string_view key, std::string_view expected) {
  return Error("invalid argument `" + std::string(key) + "`: expected " + std::string(expected));
}

const nlohmann::json* member(const nlohmann::json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  // `find` takes a std::string key, so the view is copied into one for the lookup.
  auto found = args.find(std::string(key));
  return found == args.end() ? nullptr : &*found;
}

}  // namespace

std::expected<std::string, Error> text_arg(const nlohmann::json& args, std::string_view key) {
  const nlohmann::json* value = member(args, key);
  if (value == nullptr || !value->is_string()) return std::unexpected(invalid(key, "a text"));
  return value->get<std::string>();
}

std::expected<std::optional<std::string>, Error> optional_text_arg(const nlohmann::json& args,
                                                                   std::string_view key) {
  const nlohmann::json* value = member(args, key);
  // Absent and null both give an empty optional, not an error; any other non-string is refused.
  if (value == nullptr || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return std::unexpected(invalid(key, "a text or nothing"));
  return std::optional<std::string>(value->get<std::string>());
}

std::expected<std::vector<std::string>, Error> text_list_arg(const nlohmann::json& args,
                                                             std::string_view key) {
  const nlohmann::json* value = member(args, key);
  if (value == nullptr || !value->is_array())
    return std::unexpected(invalid(key, "a list of texts"));
  std::vector<std::string> texts;
  for (const auto& item : *value) {
    // One non-string item refuses the whole list; no partial list is returned.
    if (!item.is_string()) return std::unexpected(invalid(key, "a list of texts"));
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

std::expected<double, Error> number_arg(const nlohmann::json& args, std::string_view key) {
  const nlohmann::json* value = member(args, key);
  // Integers and floating-point values are both accepted and converted to double, so integers
  // beyond 2^53 may lose precision.
  if (value == nullptr || !value->is_number()) return std::unexpected(invalid(key, "a number"));
  return value->get<double>();
}

std::expected<std::uint64_t, Error> id_arg(const nlohmann::json& args, std::string_view key) {
  const nlohmann::json* value = member(args, key);
  // Only non-negative integer literals pass: 3 is accepted, while -1 and 3.0 are refused, since
  // nlohmann stores those as signed and float.
  if (value == nullptr || !value->is_number_unsigned())
    return std::unexpected(invalid(key, "a whole number"));
  return value->get<std::uint64_t>();
}

}  // namespace shell
