// Each web view's last page address and what kind of page it is. A page's address changes only
// with a navigation, while classifying it means parsing it: page commands repeat the address
// they came from, so remembering the last one spares that parse for almost every call.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "shell/acl/page_kind.h"

namespace shell {

class CapabilityRegistry;

class PageKindCache {
 public:
  // The kind of `page_address` in `webview_label`: the remembered one when the address is the
  // same as last time, otherwise classified by `registry` (which judges by fixed addresses only)
  // and remembered. The pointer stays valid after the web view has moved on.
  std::shared_ptr<const PageKind> classify(const CapabilityRegistry& registry,
                                           std::string_view webview_label,
                                           std::string_view page_address);

 private:
  struct Entry {
    std::string address;
    std::shared_ptr<const PageKind> kind;
  };
  std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> by_webview_;
};

}  // namespace shell
