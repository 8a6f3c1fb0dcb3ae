// The basic URL parser's path, query and fragment states.
#include "shell/web/percent_encoding.h"
#include "shell/web/url_parser.h"

namespace shell::web {
namespace {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// https://url.spec.whatwg.org/#single-dot-path-segment
bool is_single_dot_segment(std::string_view segment) {
  return segment == "." || equals_ignoring_ascii_case(segment, "%2e");
}

// https://url.spec.whatwg.org/#double-dot-path-segment
bool is_double_dot_segment(std::string_view segment) {
  return segment == ".." || equals_ignoring_ascii_case(segment, ".%2e") ||
         equals_ignoring_ascii_case(segment, "%2e.") ||
         equals_ignoring_ascii_case(segment, "%2e%2e");
}

}  // namespace

// https://url.spec.whatwg.org/#path-start-state
UrlParser::Step UrlParser::path_start_state() {
  if (is_special()) {
    // 1. Special URLs always have a path; the slash that starts it is not a segment.
    state_ = UrlParserState::Path;
    if (c() != '/' && c() != '\\') --pointer_;
  } else if (!state_override_ && c() == '?') {
    // 2.
    url_.query_ = std::string();
    state_ = UrlParserState::Query;
  } else if (!state_override_ && c() == '#') {
    // 3.
    url_.fragment_ = std::string();
    state_ = UrlParserState::Fragment;
  } else if (c() != kEof) {
    // 4.
    state_ = UrlParserState::Path;
    if (c() != '/') --pointer_;
  } else if (state_override_ && !url_.host_) {
    // 5.
    segments().emplace_back();
  }
  return Flow::Continue;
}

// https://url.spec.whatwg.org/#path-state
UrlParser::Step UrlParser::path_state() {
  const bool ends_segment =
      c() == kEof || is_slash() || (!state_override_ && (c() == '?' || c() == '#'));
  if (!ends_segment) {
    // 2.3. Segment characters, percent-encoded.
    const char code_unit = static_cast<char>(c());
    percent_encode_append(buffer_, std::string_view(&code_unit, 1), PercentEncodeSet::Path);
    return Flow::Continue;
  }
  std::vector<std::string>& path = segments();
  if (is_double_dot_segment(buffer_)) {
    // 1.2. ".." removes the last segment; at the end it leaves an empty one.
    shorten_path();
    if (!is_slash()) path.emplace_back();
  } else if (is_single_dot_segment(buffer_) && !is_slash()) {
    // 1.3. "." at the end leaves an empty segment.
    path.emplace_back();
  } else if (!is_single_dot_segment(buffer_)) {
    // 1.4. A drive letter as the first segment of a file URL gets a ":".
    if (url_.scheme_ == "file" && path.empty() && is_windows_drive_letter(buffer_)) {
      buffer_[1] = ':';
    }
    path.push_back(std::move(buffer_));
  }
  // 1.5-1.7.
  buffer_.clear();
  if (c() == '?') {
    url_.query_ = std::string();
    state_ = UrlParserState::Query;
  } else if (c() == '#') {
    url_.fragment_ = std::string();
    state_ = UrlParserState::Fragment;
  }
  return Flow::Continue;
}

// https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
UrlParser::Step UrlParser::opaque_path_state() {
  // An override may start here on a URL without an opaque path; it gets an empty one.
  if (!url_.has_opaque_path()) url_.path_ = std::string();
  std::string& path = std::get<std::string>(url_.path_);
  if (c() == '?') {
    // 1.
    url_.query_ = std::string();
    state_ = UrlParserState::Query;
  } else if (c() == '#') {
    // 2.
    url_.fragment_ = std::string();
    state_ = UrlParserState::Fragment;
  } else if (c() == ' ') {
    // 3. A space right before the query or fragment is kept visible.
    path += remaining_starts_with("?") || remaining_starts_with("#") ? "%20" : " ";
  } else if (c() != kEof) {
    // 4.
    const char code_unit = static_cast<char>(c());
    percent_encode_append(path, std::string_view(&code_unit, 1), PercentEncodeSet::C0Control);
  }
  return Flow::Continue;
}

// https://url.spec.whatwg.org/#query-state; with UTF-8 as the only encoding each byte can be
// encoded as it comes instead of through the buffer.
UrlParser::Step UrlParser::query_state() {
  if ((!state_override_ && c() == '#') || c() == kEof) {
    // 3.4.
    if (c() == '#') {
      url_.fragment_ = std::string();
      state_ = UrlParserState::Fragment;
    }
    return Flow::Continue;
  }
  // 3.1-3.2.
  const PercentEncodeSet set =
      is_special() ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query;
  const char code_unit = static_cast<char>(c());
  if (!url_.query_) url_.query_ = std::string();
  percent_encode_append(*url_.query_, std::string_view(&code_unit, 1), set);
  return Flow::Continue;
}

// https://url.spec.whatwg.org/#fragment-state
UrlParser::Step UrlParser::fragment_state() {
  if (c() != kEof) {
    const char code_unit = static_cast<char>(c());
    if (!url_.fragment_) url_.fragment_ = std::string();
    percent_encode_append(*url_.fragment_, std::string_view(&code_unit, 1),
                          PercentEncodeSet::Fragment);
  }
  return Flow::Continue;
}

}  // namespace shell::web
