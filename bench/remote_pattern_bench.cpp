// Where the time of a remote-origin grant test goes: the grant as stored ("/*" path, which needs
// the regular expression), the same grant with a lone "*" path (every component a shortcut), and
// the page-address parse that the command bridge repeats for every call.
#include <benchmark/benchmark.h>

#include <string>

#include "shell/acl/access_table.h"
#include "shell/web/url.h"
#include "shell/web/url_pattern.h"

namespace {

using shell::web::Url;
using shell::web::UrlPattern;

constexpr const char* PAGE = "http://localhost:5173/orders?id=7";

// The remote grant exactly as the access table compiles it.
void remote_grant_as_stored(benchmark::State& state) {
  const auto pattern = shell::RemoteOriginPattern::compile("http://localhost:5173/*");
  const auto page = Url::parse(PAGE);
  for (auto _ : state) benchmark::DoNotOptimize(pattern->matches(*page));
}
BENCHMARK(remote_grant_as_stored);

// The same origin with pathname "*": no component needs a regular expression.
void remote_grant_without_path_regex(benchmark::State& state) {
  auto init = shell::web::parse_constructor_string("http://localhost:5173/*");
  init->pathname = "*";
  init->search = "*";
  init->hash = "*";
  const auto pattern = UrlPattern::create(*init);
  const auto page = Url::parse(PAGE);
  for (auto _ : state) benchmark::DoNotOptimize(pattern->test(*page));
}
BENCHMARK(remote_grant_without_path_regex);

// The parse that classifying a page's address starts with.
void parse_page_address(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Url::parse(PAGE));
}
BENCHMARK(parse_page_address);

// What a remembered classification would cost instead: comparing the address with the last one.
void compare_with_last_address(benchmark::State& state) {
  const std::string last = PAGE;
  std::string current = PAGE;
  for (auto _ : state) {
    benchmark::DoNotOptimize(current.data());
    benchmark::DoNotOptimize(current == last);
  }
}
BENCHMARK(compare_with_last_address);

}  // namespace

BENCHMARK_MAIN();
