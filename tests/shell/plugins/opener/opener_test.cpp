/*
 * Runs the opener plugin's commands through a fixture shell and checks what reaches the memory
 * backend. build_with grants open_url and reveal_item_in_dir and gives the opener a global scope
 * admitting mailto, tel, http and https addresses. It then opens the main window that every call
 * goes through. open_url returns the command's reply, or the text "no reply" when there is none,
 * so a test can index "ok" or "error" either way.
 */
#include <gmock/gmock.h>

#include "shell/plugins/opener/opener.h"
#include "tests/support/shell_fixture.h"

namespace shell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Opener : public fixture::Shell {
 protected:
  void build_with(opener::Options options = {}) {
    AppContext context =
        fixture::context_granting({"plugin:opener|open_url", "plugin:opener|reveal_item_in_dir"});
    ScopeLists& scope = context.access_table.global_scopes["opener"];
    for (const char* pattern : {"mailto:*", "tel:*", "http://*", "https://*"})
      scope.allowed.push_back({{"url", pattern}});
    std::vector<std::unique_ptr<Facility>> facilities;
    facilities.push_back(opener::make_facility(options));
    build(std::move(context), std::move(facilities));
    // Rebuilding replaces the shell, so main is reset to the newest build's window.
    main = &open("main");
  }

  nlohmann::json open_url(nlohmann::json args) {
    auto reply = call(*main, "plugin:opener|open_url", std::move(args));
    return reply ? *reply : nlohmann::json("no reply");
  }

  testing::MemoryWindow* main = nullptr;
};

TEST_F(Opener, AdmittedAddressesReachTheDefaultHandler) {
  build_with();
  for (const char* url : {"https://example.com/a?b#c", "http:\\\\host/x", "mailto:", "tel:+4912"})
    EXPECT_EQ(open_url({{"url", url}})["ok"], true) << url;
  EXPECT_THAT(backend->opened_addresses,
              ElementsAre("https://example.com/a?b#c", "http:\\\\host/x", "mailto:", "tel:+4912"));
}

TEST_F(Opener, RefusedAddressesNeverReachIt) {
  build_with();
  struct Refusal {
    nlohmann::json args;
    std::string error;
  };
  // Matching is case-sensitive and anchored at the first character, so an upper-case scheme or a
  // leading space is refused. Any "with" value is refused by this scope, and a non-text url fails
  // as an invalid argument.
  const std::vector<Refusal> refusals = {
      {{{"url", "HTTPS://example.com/"}}, "Not allowed to open url HTTPS://example.com/"},
      {{{"url", "ftp://example.com/"}}, "Not allowed to open url ftp://example.com/"},
      {{{"url", " https://example.com/"}}, "Not allowed to open url  https://example.com/"},
      {{{"url", "whatsapp://send?text=hi"}}, "Not allowed to open url whatsapp://send?text=hi"},
      {{{"url", "https://example.com/"}, {"with", "inAppBrowser"}},
       "Not allowed to open url https://example.com/ with inAppBrowser"},
      {{{"url", 5}}, "invalid argument `url`: expected a text"},
  };
  for (const Refusal& refusal : refusals)
    EXPECT_EQ(open_url(refusal.args)["error"], refusal.error) << refusal.args.dump();
  EXPECT_THAT(backend->opened_addresses, IsEmpty());
}

TEST_F(Opener, HandlerFailureIsTheCommandsError) {
  build_with();
  backend->open_error = Error("xdg-open not found");
  EXPECT_EQ(open_url({{"url", "https://example.com/"}})["error"], "xdg-open not found");
}

TEST_F(Opener, OpenStepForTheShellItselfSkipsTheScope) {
  build_with();
  // The shell-side helper is called directly, so even a file address that the page scope would
  // refuse is opened.
  ASSERT_TRUE(opener::open_url(handle(), "file:///etc/hosts").has_value());
  EXPECT_THAT(backend->opened_addresses, ElementsAre("file:///etc/hosts"));
}

TEST_F(Opener, RevealsItems) {
  build_with();
  value_of(*main, "plugin:opener|reveal_item_in_dir", {{"paths", {"/tmp/a.pdf"}}});
  ASSERT_EQ(backend->revealed_items.size(), 1u);
  EXPECT_THAT(backend->revealed_items[0], ElementsAre(std::filesystem::path("/tmp/a.pdf")));
  // An empty path list is answered with ok false.
  auto empty =
      call(*main, "plugin:opener|reveal_item_in_dir", {{"paths", nlohmann::json::array()}});
  EXPECT_EQ((*empty)["ok"], false);
}

TEST_F(Opener, ClickScriptIsInjectedOnlyWhenOn) {
  build_with();
  EXPECT_THAT(main->spec().init_scripts.back(), ::testing::HasSubstr("plugin:opener|open_url"));
  // With the click script off, the last init script still carries the IPC name but no longer the
  // open_url command.
  build_with({.click_script = false});
  EXPECT_THAT(main->spec().init_scripts.back(), ::testing::HasSubstr("__SHELL_IPC__"));
  EXPECT_THAT(main->spec().init_scripts.back(),
              ::testing::Not(::testing::HasSubstr("plugin:opener|open_url")));
}

}  // namespace
}  // namespace shell
