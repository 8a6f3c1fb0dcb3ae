// Any input: the URL parser never crashes, and a URL it accepts serializes to an href that
// parses back to the same href.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/web/url.h"

namespace {

using shell::web::Url;
using shell::web::UrlParserState;

void check_round_trip(const Url& url, std::string_view input, const char* how) {
  const std::string href = url.href();
  const auto again = Url::parse(href);
  if (!again || again->href() != href) {
    std::fprintf(stderr, "%s: input [%.*s] gives href [%s], which %s [%s]\n", how,
                 static_cast<int>(input.size()), input.data(), href.c_str(),
                 again ? "serializes to" : "fails to parse:",
                 again ? again->href().c_str() : again.error().message.c_str());
    std::abort();
  }
}

const Url& base_url() {
  static const Url base = Url::parse("https://user:pass@example.com:8080/a/b/c?q#f").value();
  return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto url = Url::parse(input)) check_round_trip(*url, input, "parse");
  if (const auto url = Url::parse(input, &base_url())) {
    check_round_trip(*url, input, "parse against a base");
  }
  // State overrides, from every state, must only succeed or fail.
  for (int state = 0; state <= static_cast<int>(UrlParserState::Fragment); ++state) {
    Url url = base_url();
    (void)Url::parse_with_state_override(input, url, static_cast<UrlParserState>(state));
    Url empty;
    (void)Url::parse_with_state_override(input, empty, static_cast<UrlParserState>(state));
  }
  return 0;
}
