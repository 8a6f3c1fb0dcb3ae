// Any input: URL Pattern never crashes, test() agrees with exec(), and a pattern compiled again
// from its own component strings (the port aside) gives the same strings. The input is a
// constructor string, a newline and a URL to match; the first line also goes in as a pathname
// pattern alone.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "shell/web/url.h"
#include "shell/web/url_pattern.h"

namespace {

using shell::web::Url;
using shell::web::UrlPattern;
using shell::web::UrlPatternInit;

constexpr std::string_view base = "https://example.com/a/b?q#f";

[[noreturn]] void fail(std::string_view what, std::string_view pattern, std::string_view url) {
  std::fprintf(stderr, "%.*s: pattern [%.*s], url [%.*s]\n", static_cast<int>(what.size()),
               what.data(), static_cast<int>(pattern.size()), pattern.data(),
               static_cast<int>(url.size()), url.data());
  std::abort();
}

UrlPatternInit components_of(const UrlPattern& pattern) {
  return {.protocol = pattern.protocol(),
          .username = pattern.username(),
          .password = pattern.password(),
          .hostname = pattern.hostname(),
          .port = pattern.port(),
          .pathname = pattern.pathname(),
          .search = pattern.search(),
          .hash = pattern.hash(),
          .base_url = std::nullopt};
}

void check(const UrlPattern& pattern, std::string_view source, std::string_view url_text) {
  if (pattern.test(url_text, base) != pattern.exec(url_text, base).has_value()) {
    fail("test() and exec() disagree", source, url_text);
  }
  if (const auto url = Url::parse(url_text, nullptr)) {
    if (pattern.test(*url) != pattern.exec(*url).has_value()) {
      fail("test() and exec() disagree on a parsed URL", source, url_text);
    }
  }
  const UrlPatternInit written = components_of(pattern);
  // The init strips one ":" after a protocol, one "?" before a search and one "#" before a hash,
  // as a URL's setters do: give each its mark so that the component itself goes in unchanged.
  UrlPatternInit init = written;
  *init.protocol += ':';
  init.search = '?' + *init.search;
  init.hash = '#' + *init.hash;
  // A default port is dropped when the init is read, before the port is canonicalized, so a port
  // written "80" plus text that canonicalizing cuts off stays "80" the first time: leave it out.
  init.port = "*";
  const auto again = UrlPattern::create(init);
  if (!again) fail("its own components do not compile", source, url_text);
  UrlPatternInit rewritten = components_of(*again);
  rewritten.port = written.port;
  if (rewritten != written) {
    for (const auto member :
         {&UrlPatternInit::protocol, &UrlPatternInit::username, &UrlPatternInit::password,
          &UrlPatternInit::hostname, &UrlPatternInit::port, &UrlPatternInit::pathname,
          &UrlPatternInit::search, &UrlPatternInit::hash}) {
      if (written.*member != rewritten.*member) {
        std::fprintf(stderr, "component [%s] compiles to [%s]\n", (written.*member)->c_str(),
                     (rewritten.*member)->c_str());
      }
    }
    fail("its own components compile otherwise", source, url_text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string_view source = input.substr(0, newline);
  const std::string_view url = newline == std::string_view::npos ? "" : input.substr(newline + 1);

  (void)shell::web::parse_constructor_string(source);
  if (const auto pattern = UrlPattern::create(source, base)) check(*pattern, source, url);
  if (const auto pattern = UrlPattern::create(source, std::nullopt, {.ignore_case = true})) {
    check(*pattern, source, url);
  }
  UrlPatternInit pathname_only;
  pathname_only.pathname = std::string(source);
  if (const auto pattern = UrlPattern::create(pathname_only)) check(*pattern, source, url);
  return 0;
}
