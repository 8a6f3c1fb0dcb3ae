// Parsing speed of the URL parser over every input of the URL conformance data, in ns per
// address (the "per_url" counter).
#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "shell/web/url.h"

namespace {

using shell::web::Url;

struct Address {
  std::string input;
  std::optional<Url> base;
};

std::vector<Address> load_addresses() {
  std::ifstream file(std::string(PELLARY_WPT_DIR) + "/urltestdata.json", std::ios::binary);
  std::vector<Address> addresses;
  for (const nlohmann::json& test : nlohmann::json::parse(file)) {
    if (!test.is_object()) continue;
    Address address{test.at("input").get<std::string>(), std::nullopt};
    if (!test.at("base").is_null()) {
      auto base = Url::parse(test.at("base").get<std::string>());
      if (base) address.base = std::move(*base);
    }
    addresses.push_back(std::move(address));
  }
  return addresses;
}

void BM_ParseConformanceInputs(benchmark::State& state) {
  const std::vector<Address> addresses = load_addresses();
  for (auto _ : state) {
    for (const Address& address : addresses) {
      auto url = Url::parse(address.input, address.base ? &*address.base : nullptr);
      benchmark::DoNotOptimize(url);
    }
  }
  state.counters["per_url"] = benchmark::Counter(
      static_cast<double>(addresses.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseConformanceInputs);

void BM_ParseAndSerializeAppAddress(benchmark::State& state) {
  for (auto _ : state) {
    auto url = Url::parse("https://dealer.example.com:8443/app/orders/42?tab=lines#total");
    benchmark::DoNotOptimize(url->href());
  }
}
BENCHMARK(BM_ParseAndSerializeAppAddress);

}  // namespace

BENCHMARK_MAIN();
