// The URL's components as the web's URL class shows them (href, protocol, host, ...), so the
// tests compare with the web-platform-tests data field by field.
#pragma once

#include <string>

#include "shell/web/url.h"

namespace shell::web::testing {

inline std::string field(const Url& url, const std::string& name) {
  if (name == "href") return url.href();
  if (name == "protocol") return url.scheme() + ":";
  if (name == "username") return url.username();
  if (name == "password") return url.password();
  const std::string hostname = url.host().value_or("");
  const std::string port = url.port() ? std::to_string(*url.port()) : "";
  if (name == "hostname") return hostname;
  if (name == "port") return port;
  if (name == "host") return port.empty() ? hostname : hostname + ":" + port;
  if (name == "pathname") return url.path();
  if (name == "search") return url.query() && !url.query()->empty() ? "?" + *url.query() : "";
  if (name == "hash") {
    return url.fragment() && !url.fragment()->empty() ? "#" + *url.fragment() : "";
  }
  if (name == "origin") return url.origin().serialize();
  return "<unknown field " + name + ">";
}

}  // namespace shell::web::testing
