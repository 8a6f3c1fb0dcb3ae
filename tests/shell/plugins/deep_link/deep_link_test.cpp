/*
 * Tests the deep-link facility from the outside in: first the pure helpers that pick a link out of
 * command-line arguments and read the configured schemes, then the facility built into a fixture
 * shell with a memory backend. The DeepLink fixture grants get_current and listen, installs the
 * plugin configuration and feeds the facility fixed start-up arguments. Later launches are
 * simulated by calling handle_cli_arguments directly. Their effect is read from the page's
 * evaluated scripts, the facility's current link and the backend's scheme registrations.
 */
#include <gmock/gmock.h>

#include "shell/plugins/deep_link/deep_link.h"
#include "shell/runtime/events.h"
#include "tests/support/shell_fixture.h"

namespace shell {
namespace {

using ::testing::ElementsAre;

// One desktop entry with one scheme; used by every fixture build that does not pass its own
// configuration.
const nlohmann::json kConfig = {{"desktop", {{"schemes", {"in.pellary.dealer"}}}}};

struct ArgumentsCase {
  std::vector<std::string> arguments;
  std::optional<std::string> link;
};

class LinkFromArguments : public ::testing::TestWithParam<ArgumentsCase> {};

// Exactly one argument after the program name is accepted, and only when its scheme matches a
// configured one regardless of case; the result comes back with the scheme in lower case. Extra
// arguments, an empty or unparseable link, another scheme, or a longer scheme sharing the prefix
// all give nothing.
TEST_P(LinkFromArguments, AcceptsOneLinkOfAConfiguredScheme) {
  EXPECT_EQ(deep_link::link_from_arguments(GetParam().arguments, {"in.pellary.dealer"}),
            GetParam().link);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkFromArguments,
    ::testing::Values(
        ArgumentsCase{{}, std::nullopt}, ArgumentsCase{{"pellary"}, std::nullopt},
        ArgumentsCase{{"pellary", "in.pellary.dealer://auth?code=1"},
                      "in.pellary.dealer://auth?code=1"},
        ArgumentsCase{{"pellary", "in.pellary.dealer://auth?code=1", "--extra"}, std::nullopt},
        ArgumentsCase{{"pellary", "https://dealer.example/auth"}, std::nullopt},
        ArgumentsCase{{"pellary", "in.pellary.dealer://[::1"}, std::nullopt},
        ArgumentsCase{{"pellary", ""}, std::nullopt},
        ArgumentsCase{{"pellary", "IN.PELLARY.DEALER://auth"}, "in.pellary.dealer://auth"},
        ArgumentsCase{{"pellary", "in.pellary.dealer:auth"}, "in.pellary.dealer:auth"},
        ArgumentsCase{{"pellary", "in.pellary.dealer.evil://auth"}, std::nullopt}));

// "desktop" may be one object or a list of objects whose scheme lists are joined in order. A null
// configuration gives an empty list. Schemes that are not a list of strings, or a desktop or root
// that is not an object, are errors.
TEST(DeepLinkConfig, ReadsOneProtocolOrAList) {
  EXPECT_EQ(deep_link::configured_schemes(kConfig).value(),
            std::vector<std::string>{"in.pellary.dealer"});
  nlohmann::json list = {{"desktop", {{{"schemes", {"a"}}}, {{"schemes", {"b", "c"}}}}}};
  EXPECT_EQ(deep_link::configured_schemes(list).value(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(deep_link::configured_schemes(nullptr).value().empty());
  for (const nlohmann::json& bad : {nlohmann::json{{"desktop", {{"schemes", "a"}}}},
                                    nlohmann::json{{"desktop", {{"schemes", {1}}}}},
                                    nlohmann::json{{"desktop", 3}}, nlohmann::json(3)})
    EXPECT_FALSE(deep_link::configured_schemes(bad).has_value()) << bad.dump();
}

class DeepLink : public fixture::Shell {
 protected:
  // The arguments are captured by value, so the provider keeps its own copy after build_with
  // returns.
  void build_with(std::vector<std::string> arguments, nlohmann::json config = kConfig) {
    AppContext context =
        fixture::context_granting({"plugin:deep-link|get_current", "plugin:event|listen"});
    context.config.plugins["deep-link"] = std::move(config);
    std::vector<std::unique_ptr<Facility>> facilities;
    facilities.push_back(
        std::make_unique<deep_link::DeepLinkFacility>([arguments] { return arguments; }));
    build(std::move(context), std::move(facilities));
  }
  // Valid only after build_with has built a shell that holds the facility.
  deep_link::DeepLinkFacility& facility() { return *deep_link::find(handle()); }
};

TEST_F(DeepLink, StartUpLinkIsTheCurrentLink) {
  build_with({"pellary", "in.pellary.dealer://auth?code=1"});
  EXPECT_EQ(value_of(open("main"), "plugin:deep-link|get_current"),
            nlohmann::json({"in.pellary.dealer://auth?code=1"}));
}

TEST_F(DeepLink, NoLinkAnswersNull) {
  build_with({"pellary"});
  EXPECT_EQ(value_of(open("main"), "plugin:deep-link|get_current"), nullptr);
}

// Built without the fixture's helper so the failed result can be inspected: a scheme given as a
// plain string fails the facility's set-up, and the build error carries the facility's name.
TEST_F(DeepLink, BadConfigurationFailsTheBuild) {
  AppContext context = fixture::context_granting({});
  context.config.plugins["deep-link"] = {{"desktop", {{"schemes", "in.pellary.dealer"}}}};
  Builder builder;
  builder.add_facility(std::make_unique<deep_link::DeepLinkFacility>(nullptr));
  auto built = builder.build(std::move(context), std::make_unique<testing::MemoryBackend>());
  ASSERT_FALSE(built.has_value());
  EXPECT_THAT(built.error().display(),
              ::testing::StartsWith("failed to set up facility `deep-link`"));
}

TEST_F(DeepLink, LaterLaunchReplacesTheLinkAndTellsListeningPages) {
  build_with({"pellary", "in.pellary.dealer://auth?code=1"});
  testing::MemoryWindow& main = open("main");
  value_of(main, "plugin:event|listen", {{"event", "deep-link://new-url"}});

  // Neither another scheme's address nor a launch without a link reaches the page, so no script is
  // evaluated.
  facility().handle_cli_arguments(handle(), {"pellary", "https://dealer.example/"});
  facility().handle_cli_arguments(handle(), {"pellary"});
  EXPECT_TRUE(main.evaluated_scripts.empty());

  // A matching link in mixed case becomes the current link in lower case and is dispatched once to
  // the page listening for new-url.
  facility().handle_cli_arguments(handle(), {"pellary", "In.Pellary.Dealer://auth?code=2"});
  EXPECT_THAT(main.evaluated_scripts,
              ElementsAre(event_dispatch_script("deep-link://new-url",
                                                {"in.pellary.dealer://auth?code=2"})));
  EXPECT_EQ(facility().current(), std::vector<std::string>{"in.pellary.dealer://auth?code=2"});

  // A page that cannot be reached does not stop the link from being kept.
  main.failing.insert("evaluate_script");
  facility().handle_cli_arguments(handle(), {"pellary", "in.pellary.dealer://auth?code=3"});
  EXPECT_EQ(facility().current(), std::vector<std::string>{"in.pellary.dealer://auth?code=3"});
}

TEST_F(DeepLink, RegistersEverySchemeUntilTheFirstFailure) {
  // Two desktop entries give schemes a, b and c in that order; the third registration is checked
  // for its scheme and identifier.
  build_with({"pellary"}, {{"desktop", {{{"schemes", {"a", "b"}}}, {{"schemes", {"c"}}}}}});
  ASSERT_TRUE(facility().register_all_schemes(handle()).has_value());
  ASSERT_EQ(backend->registered_schemes.size(), 3u);
  EXPECT_EQ(backend->registered_schemes[2].scheme, "c");
  EXPECT_EQ(backend->registered_schemes[2].identifier, "in.pellary.dealer.desktop");

  backend->registered_schemes.clear();
  // With b failing, registration stops there: only a is recorded, c is not reached, and the call
  // reports failure.
  backend->failing_schemes = {"b"};
  EXPECT_FALSE(facility().register_all_schemes(handle()).has_value());
  ASSERT_EQ(backend->registered_schemes.size(), 1u);
  EXPECT_EQ(backend->registered_schemes[0].scheme, "a");
}

}  // namespace
}  // namespace shell
