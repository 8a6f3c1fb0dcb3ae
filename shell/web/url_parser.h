// The states of the basic URL parser (https://url.spec.whatwg.org/#concept-basic-url-parser),
// one member function each. Internal to shell_web; callers use Url::parse.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/web/url.h"

namespace shell::web {

class UrlParser {
 public:
  // `input` must be UTF-8 already cleaned as the algorithm's steps 1-3 say (see url.cpp).
  UrlParser(std::string_view input, const Url* base, Url& url,
            std::optional<UrlParserState> state_override);

  std::expected<void, ParseError> run();

 private:
  // What a state asks of the loop: go on, or stop with success (the standard's "return").
  enum class Flow { Continue, Return };
  using Step = std::expected<Flow, ParseError>;

  static constexpr int kEof = -1;

  Step run_state();

  Step scheme_start_state();
  Step scheme_state();
  Step no_scheme_state();
  Step special_relative_or_authority_state();
  Step path_or_authority_state();
  Step relative_state();
  Step relative_slash_state();
  Step special_authority_slashes_state();
  Step special_authority_ignore_slashes_state();
  Step authority_state();
  Step host_state();
  Step port_state();
  Step file_state();
  Step file_slash_state();
  Step file_host_state();
  Step path_start_state();
  Step path_state();
  Step opaque_path_state();
  Step query_state();
  Step fragment_state();

  // The code point at the pointer as a byte, or kEof.
  int c() const {
    if (pointer_ < 0 || static_cast<std::size_t>(pointer_) >= input_.size()) return kEof;
    return static_cast<unsigned char>(input_[static_cast<std::size_t>(pointer_)]);
  }
  // https://url.spec.whatwg.org/#remaining
  std::string_view remaining() const;
  bool remaining_starts_with(std::string_view prefix) const {
    return remaining().starts_with(prefix);
  }
  std::string_view from_pointer() const;
  bool is_special() const { return special_; }
  // Sets url's scheme, keeping is_special() in step with it.
  void set_scheme(std::string scheme);
  // c is "/", or "\" in a special URL.
  bool is_slash() const { return c() == '/' || (is_special() && c() == '\\'); }
  // c ends the authority or host: EOF, "/", "?", "#", or "\" in a special URL.
  bool ends_authority() const { return c() == kEof || is_slash() || c() == '?' || c() == '#'; }
  std::vector<std::string>& segments();
  // https://url.spec.whatwg.org/#shorten-a-urls-path
  void shorten_path();

  std::string_view input_;
  const Url* base_;
  Url& url_;
  std::optional<UrlParserState> state_override_;
  UrlParserState state_;
  std::string buffer_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
  bool special_ = false;
  std::ptrdiff_t pointer_ = 0;
};

// https://url.spec.whatwg.org/#windows-drive-letter and its relatives.
bool is_windows_drive_letter(std::string_view text);
bool is_normalized_windows_drive_letter(std::string_view text);
bool starts_with_windows_drive_letter(std::string_view text);

}  // namespace shell::web
