// A shell built on the in-memory backend with a small access table of its own, and helpers to
// call page commands the way the shell's page script does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/acl/access_table.h"
#include "shell/runtime/app_state.h"
#include "shell/runtime/builder.h"
#include "tests/support/memory_backend.h"

namespace shell::fixture {

inline constexpr std::string_view kFrontend = "https://dealer.example/";

inline CommandGrant local_grant(std::string_view window = "main") {
  CommandGrant grant;
  grant.windows.push_back(*LabelPattern::compile(window));
  return grant;
}

inline CommandGrant remote_grant(std::string_view pattern, std::string_view window = "main") {
  CommandGrant grant = local_grant(window);
  grant.context = ExecutionContext::remote_matching(*RemoteOriginPattern::compile(pattern));
  return grant;
}

// Each key granted to local pages and to pages of https://test.example:8443 in windows that
// `windows` matches.
inline AppContext context_granting(const std::vector<std::string>& commands,
                                   std::string_view windows = "main") {
  AppContext context;
  context.config.product_name = "Pellary";
  context.config.version = "1.0.0";
  context.config.identifier = "in.pellary.dealer.desktop";
  context.config.frontend_address = *web::Url::parse(kFrontend);
  for (const std::string& command : commands) {
    context.access_table.allowed_commands[command] = {
        local_grant(windows), remote_grant("https://test.example:8443/*", windows)};
  }
  return context;
}

class Shell : public ::testing::Test {
 protected:
  void build(AppContext context, std::vector<std::unique_ptr<Facility>> facilities = {}) {
    auto owned = std::make_unique<testing::MemoryBackend>();
    backend = owned.get();
    Builder builder;
    for (auto& facility : facilities) builder.add_facility(std::move(facility));
    auto built = builder.build(std::move(context), std::move(owned));
    ASSERT_TRUE(built.has_value()) << built.error().debug();
    app.emplace(std::move(*built));
  }

  AppHandle handle() const { return app->handle(); }

  testing::MemoryWindow& open(std::string label, std::string address = std::string(kFrontend)) {
    WebviewWindowSpec spec;
    spec.label = std::move(label);
    spec.address = *web::Url::parse(address);
    auto created = handle().create_window(std::move(spec));
    EXPECT_TRUE(created.has_value());
    return *backend->window((*created)->label());
  }

  std::string body(std::string_view command, nlohmann::json args = nlohmann::json::object()) {
    return nlohmann::json{
        {"cmd", command}, {"args", args}, {"key", handle().state().invoke_key}, {"id", 7}}
        .dump();
  }

  // The parsed reply, or nothing when the shell sent none. `source`: the sender's address as the
  // web view names it; none, and the window's committed page is the sender.
  std::optional<nlohmann::json> call(testing::MemoryWindow& window, std::string_view command,
                                     nlohmann::json args = nlohmann::json::object(),
                                     std::string source = {}) {
    auto reply = window.post_page_message(body(command, std::move(args)), std::move(source));
    if (!reply) return std::nullopt;
    return nlohmann::json::parse(*reply);
  }

  // The value of a successful call; fails the test otherwise.
  nlohmann::json value_of(testing::MemoryWindow& window, std::string_view command,
                          nlohmann::json args = nlohmann::json::object()) {
    auto reply = call(window, command, std::move(args));
    EXPECT_TRUE(reply && (*reply)["ok"] == true) << (reply ? reply->dump() : "no reply");
    return reply ? (*reply)["value"] : nlohmann::json();
  }

  testing::MemoryBackend* backend = nullptr;
  std::optional<App> app;
};

}  // namespace shell::fixture
