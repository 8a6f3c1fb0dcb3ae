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

// One conformance entry, with its base parsed once at load time so the timed loop measures only
// the parse of the input itself. An entry without a base, or whose base did not parse, is parsed
// as a standalone address.
struct Address {
  std::string input;
  std::optional<Url> base;
};

// PELLARY_WPT_DIR must be defined at build time. The data file is found through it, not through
// the working directory.
const std::string DATA_FILE = std::string(PELLARY_WPT_DIR) + "/urltestdata.json";

// Empty when the conformance data is missing or unreadable.
std::vector<Address> load_addresses() {
  std::ifstream file(DATA_FILE, std::ios::binary);
  std::vector<Address> addresses;
  // With exceptions turned off, a missing file or malformed JSON yields a discarded value. That
  // value is not an array, so the function returns an empty list instead of throwing.
  const nlohmann::json tests = nlohmann::json::parse(file, nullptr, false);
  if (!tests.is_array()) return addresses;
  for (const nlohmann::json& test : tests) {
    // Entries that are not objects, such as bare strings, are skipped, as is any entry lacking a
    // string "input".
    if (!test.is_object()) continue;
    if (!test.contains("input") || !test["input"].is_string()) continue;
    Address address{test["input"].get<std::string>(), std::nullopt};
    if (test.contains("base") && test["base"].is_string()) {
      auto base = Url::parse(test["base"].get<std::string>());
      // A base that fails to parse leaves `base` empty, so the entry is still timed, parsed
      // without a base.
      if (base) address.base = std::move(*base);
    }
    addresses.push_back(std::move(address));
  }
  return addresses;
}

void BM_ParseConformanceInputs(benchmark::State& state) {
  const std::vector<Address> addresses = load_addresses();
  if (addresses.empty()) {
    // An empty list is reported as an error, so that a run parsing nothing cannot pass for a fast
    // one.
    state.SkipWithError(("no addresses in " + DATA_FILE).c_str());
    return;
  }
  for (auto _ : state) {
    for (const Address& address : addresses) {
      auto url = Url::parse(address.input, address.base ? &*address.base : nullptr);
      benchmark::DoNotOptimize(url);
    }
  }
  // The rate flag multiplies the address count by the iterations and divides by elapsed time. The
  // invert flag turns that into time per address. Example: 1000 addresses × 10 iterations in 0.01
  // s gives 1,000,000 per second, which is 1 µs per address.
  state.counters["per_url"] = benchmark::Counter(
      static_cast<double>(addresses.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseConformanceInputs);

void BM_ParseAndSerializeAppAddress(benchmark::State& state) {
  for (auto _ : state) {
    // The address has a port, path, query and fragment, and href() serializes it back, so both
    // parsing and serialization are timed.
    auto url = Url::parse("https://dealer.example.com:8443/app/orders/42?tab=lines#total");
    benchmark::DoNotOptimize(url->href());
  }
}
BENCHMARK(BM_ParseAndSerializeAppAddress);

}  // namespace

BENCHMARK_MAIN();
