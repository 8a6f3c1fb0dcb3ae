#include "shell/backend/gtk/top_frame_rules.h"

#include <nlohmann/json.hpp>

#include "shell/web/url.h"

namespace shell::gtk {

namespace {

std::string regex_escape(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (std::string_view(".\\+*?[](){}^$|").find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

nlohmann::json top_frame_document_trigger(const std::string& url_filter) {
  return {{"url-filter", url_filter},
          {"resource-type", nlohmann::json::array({"document"})},
          {"load-context", nlohmann::json::array({"top-frame"})}};
}

}  // namespace

std::expected<std::string, Error> top_frame_rules(const std::vector<web::Origin>& trusted_origins) {
  nlohmann::json rules = nlohmann::json::array();
  // Every top-level document is blocked, whatever its scheme (resource: and file: would show the
  // system's own files), except the pages the web view makes itself and the trusted origins.
  // The rule language has no alternation, so each exception is a rule of its own.
  rules.push_back(
      {{"trigger", top_frame_document_trigger("^[^:]+:")}, {"action", {{"type", "block"}}}});
  for (const char* internal : {"^about:", "^blob:", "^data:"}) {
    rules.push_back({{"trigger", top_frame_document_trigger(internal)},
                     {"action", {{"type", "ignore-previous-rules"}}}});
  }
  for (const web::Origin& trusted : trusted_origins) {
    if (trusted.opaque || (trusted.scheme != "http" && trusted.scheme != "https"))
      return std::unexpected(Error("not a web origin: \"" + trusted.serialize() + "\""));
    // WebKit matches the canonical address, which always has a path after the origin.
    const std::string origin = trusted.serialize();
    rules.push_back({{"trigger", top_frame_document_trigger("^" + regex_escape(origin) + "/")},
                     {"action", {{"type", "ignore-previous-rules"}}}});
  }
  return rules.dump();
}

}  // namespace shell::gtk
