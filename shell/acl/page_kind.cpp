/*
 * Decides whether a page that calls a command is one of the application's own pages or a remote
 * one. It compares the page's address with three things: the internal host, the frontend's origin
 * and the custom-protocol hosts. An address that fails to parse becomes remote with no address.
 */
#include "shell/acl/page_kind.h"

namespace shell {
namespace {

constexpr std::string_view LOCALHOST_SUFFIX = ".localhost";

bool is_http(const web::Url& url) {
  return url.scheme() == "http" || url.scheme() == "https";
}

// True only for exactly "<name>.localhost". For example, "shell.localhost" (15 = 5 + 10) passes,
// while "shellx.localhost" fails the length check. An absent host is false.
bool host_is(const std::optional<std::string>& host, std::string_view name) {
  return host && host->size() == name.size() + LOCALHOST_SUFFIX.size() && host->starts_with(name) &&
         host->ends_with(LOCALHOST_SUFFIX);
}

}  // namespace

PageKind classify_page(const web::Url& page, const web::Url& frontend,
                       const std::vector<std::string>& custom_protocols) {
  const auto host = page.host();
  if (is_http(page) && host_is(host, INTERNAL_SCHEME)) return PageKind::local();
  // Scheme, host and port must all agree; two absent hosts compare equal.
  if (page.scheme() == frontend.scheme() && host == frontend.host() &&
      page.port() == frontend.port())
    return PageKind::local();
  // Only http and https pages are checked against the custom-protocol hosts.
  if (is_http(page)) {
    for (const std::string& protocol : custom_protocols)
      if (host_is(host, protocol)) return PageKind::local();
  }
  return PageKind::remote(page);
}

PageKind classify_page(std::string_view page_address, const web::Url& frontend,
                       const std::vector<std::string>& custom_protocols) {
  auto page = web::Url::parse(page_address);
  if (!page) return PageKind::remote(std::nullopt);
  return classify_page(*page, frontend, custom_protocols);
}

}  // namespace shell
