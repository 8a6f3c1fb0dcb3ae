// Cost of the access check that every page command goes through.
#include <benchmark/benchmark.h>

#include "config/app_context.h"
#include "shell/acl/capability_registry.h"
#include "shell/bridge/committed_page.h"

namespace {

std::unique_ptr<shell::CapabilityRegistry> make_registry(bool with_test_address) {
  shell::AppContext context = config::build_app_context(
      shell::AssetStore{}, [] { return std::expected<shell::IconImage, shell::Error>(); });
  auto registry = shell::make_capability_registry(context);
  if (with_test_address) {
    shell::RuntimeCapability capability;
    capability.identifier = "test-address";
    capability.remote_urls = {"http://localhost:5173/*"};
    capability.windows = {"main"};
    capability.permissions = {"core:default", "opener:default", "deep-link:default"};
    registry->add_capability(capability);
  }
  return registry;
}

// A local page with two grants per command, then with four; a page of the added origin, which
// only the fourth grant (a remote pattern test) admits.
void resolve_granted(benchmark::State& state) {
  const bool four_grants = state.range(0) != 0;
  const auto registry = make_registry(four_grants);
  const auto page = registry->classify(state.range(1) == 0 ? "https://dealer.pellary.in/orders"
                                                           : "http://localhost:5173/orders?id=7");
  for (auto _ : state)
    benchmark::DoNotOptimize(registry->resolve("plugin:window|title", "main", "main", page));
}
BENCHMARK(resolve_granted)->Args({0, 0})->Args({1, 0})->Args({1, 1});

// A known command from a window it is not granted to: every grant is tested and fails.
void resolve_refused(benchmark::State& state) {
  const auto registry = make_registry(state.range(0) == 1);
  const auto page = registry->classify("http://localhost:5173/orders?id=7");
  for (auto _ : state)
    benchmark::DoNotOptimize(registry->resolve("plugin:window|title", "main", "other", page));
}
BENCHMARK(resolve_refused)->Arg(0)->Arg(1);

// Classifying the page's address is part of every check too.
void classify_page(benchmark::State& state) {
  const auto registry = make_registry(false);
  for (auto _ : state)
    benchmark::DoNotOptimize(registry->classify("https://dealer.pellary.in/orders?id=7#top"));
}
BENCHMARK(classify_page);

// What the command bridge pays instead while the web view stays on one page: the committed page's
// kind, after comparing the sender that WebView2 names with each message to its address.
void classify_page_remembered(benchmark::State& state) {
  const auto registry = make_registry(false);
  const auto committed = shell::commit_page(
      *registry, *shell::web::Url::parse("https://dealer.pellary.in/orders?id=7#top"));
  const std::string source = committed->address;
  for (auto _ : state) benchmark::DoNotOptimize(shell::sender_page(*registry, committed, source));
}
BENCHMARK(classify_page_remembered);

}  // namespace

BENCHMARK_MAIN();
