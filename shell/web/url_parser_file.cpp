// The basic URL parser's file states, with their Windows drive letter quirks.
#include "shell/web/host.h"
#include "shell/web/url_parser.h"

namespace shell::web {

// https://url.spec.whatwg.org/#file-state
UrlParser::Step UrlParser::file_state() {
  // 1-2.
  set_scheme("file");
  url_.host_ = Host{};
  // 3. "file:/" and "file:\".
  if (c() == '/' || c() == '\\') {
    state_ = UrlParserState::FileSlash;
    return Flow::Continue;
  }
  // 4. Relative to a file base.
  if (base_ && base_->scheme_ == "file") {
    url_.host_ = base_->host_;
    url_.path_ = base_->path_;
    url_.query_ = base_->query_;
    if (c() == '?') {
      url_.query_ = std::string();
      state_ = UrlParserState::Query;
    } else if (c() == '#') {
      url_.fragment_ = std::string();
      state_ = UrlParserState::Fragment;
    } else if (c() != kEof) {
      // 4.4. A drive letter replaces the base's whole path.
      url_.query_.reset();
      if (!starts_with_windows_drive_letter(from_pointer())) {
        shorten_path();
      } else {
        url_.path_ = std::vector<std::string>();
      }
      state_ = UrlParserState::Path;
      --pointer_;
    }
    return Flow::Continue;
  }
  // 5.
  state_ = UrlParserState::Path;
  --pointer_;
  return Flow::Continue;
}

// https://url.spec.whatwg.org/#file-slash-state
UrlParser::Step UrlParser::file_slash_state() {
  // 1. "file://".
  if (c() == '/' || c() == '\\') {
    state_ = UrlParserState::FileHost;
    return Flow::Continue;
  }
  // 2. An absolute path on a file base keeps the base's host and drive letter.
  if (base_ && base_->scheme_ == "file") {
    url_.host_ = base_->host_;
    const std::vector<std::string>* base_path = base_->path_segments();
    if (!starts_with_windows_drive_letter(from_pointer()) && base_path && !base_path->empty() &&
        is_normalized_windows_drive_letter(base_path->front())) {
      segments().push_back(base_path->front());
    }
  }
  state_ = UrlParserState::Path;
  --pointer_;
  return Flow::Continue;
}

// https://url.spec.whatwg.org/#file-host-state
UrlParser::Step UrlParser::file_host_state() {
  if (!(c() == kEof || c() == '/' || c() == '\\' || c() == '?' || c() == '#')) {
    // 2.
    buffer_.push_back(static_cast<char>(c()));
    return Flow::Continue;
  }
  // 1.
  --pointer_;
  // 1.1. "file://C:/" has a drive letter, not a host; the path state takes the buffer.
  if (!state_override_ && is_windows_drive_letter(buffer_)) {
    state_ = UrlParserState::Path;
    return Flow::Continue;
  }
  // 1.2. No host.
  if (buffer_.empty()) {
    url_.host_ = Host{};
    if (state_override_) return Flow::Return;
    state_ = UrlParserState::PathStart;
    return Flow::Continue;
  }
  // 1.3. A host; "localhost" means none.
  auto host = parse_host(buffer_, is_special() ? OpaqueHost::No : OpaqueHost::Yes);
  if (!host) return std::unexpected(host.error());
  if (host->serialized == "localhost") *host = Host{};
  url_.host_ = std::move(*host);
  if (state_override_) return Flow::Return;
  buffer_.clear();
  state_ = UrlParserState::PathStart;
  return Flow::Continue;
}

}  // namespace shell::web
