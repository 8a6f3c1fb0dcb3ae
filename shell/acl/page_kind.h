// Whether the page that calls a command is one of the application's own (local) or a remote one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/web/url.h"

namespace shell {

// The scheme of the shell's own internal pages; they are served as http(s)://shell.localhost.
inline constexpr std::string_view INTERNAL_SCHEME = "shell";

class PageKind {
 public:
  static PageKind local() { return PageKind(); }
  // `address` is absent when the page's address did not parse; such a page matches no pattern.
  static PageKind remote(std::optional<web::Url> address) {
    PageKind kind;
    kind.remote_ = true;
    kind.address_ = std::move(address);
    return kind;
  }

  bool is_local() const { return !remote_; }
  const web::Url* remote_address() const { return address_ ? &*address_ : nullptr; }

 private:
  PageKind() = default;
  bool remote_ = false;
  std::optional<web::Url> address_;
};

// Local when the page is served from the internal origin, from the same scheme, host and port
// as `frontend` (default ports counting as none), or from "<custom protocol>.localhost".
PageKind classify_page(const web::Url& page, const web::Url& frontend,
                       const std::vector<std::string>& custom_protocols);
PageKind classify_page(std::string_view page_address, const web::Url& frontend,
                       const std::vector<std::string>& custom_protocols);

}  // namespace shell
