// A launch of a shell application with the "single-instance" facility first and a facility after
// it: it becomes the running instance, or hands itself over and exits during its set-up. Linux
// runs it on the in-memory backend (no display needed); Windows on the Win32 message loop, which
// the message window needs.
//   SI_IDENTIFIER  identifier that names the instance (default "in.pellary.dealer.desktop")
//   SI_RECORD      file that gets one JSON line per hand-over received
//   SI_TRACE       file that gets a line each time the facility after "single-instance" is set up
//   SI_READY       file created once the running instance's setup hook has run
// A hand-over whose arguments include "--quit" ends the running instance after it is recorded.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "shell/plugins/single_instance/single_instance.h"
#include "shell/runtime/builder.h"
#ifndef _WIN32
#include "tests/support/memory_backend.h"
#endif

namespace {

std::string env_or(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

// Set up after "single-instance": a later launch must never get here.
class TraceFacility final : public shell::Facility {
 public:
  std::string_view name() const override { return "trace"; }
  std::expected<void, shell::Error> setup(const shell::AppHandle&, const nlohmann::json&) override {
    std::ofstream(env_or("SI_TRACE", "/dev/null"), std::ios::app) << "set up\n";
    return {};
  }
};

}  // namespace

int main() {
  const std::thread::id main_thread = std::this_thread::get_id();
#ifdef _WIN32
  auto platform = shell::make_platform_backend({});
  if (!platform) {
    std::fprintf(stderr, "%s\n", platform.error().debug().c_str());
    return 2;
  }
  std::unique_ptr<shell::Backend> backend = std::move(*platform);
#else
  auto backend = std::make_unique<shell::testing::MemoryBackend>();
  backend->wait_when_idle = true;
#endif
  shell::AppContext context;
  context.config.identifier = env_or("SI_IDENTIFIER", "in.pellary.dealer.desktop");

  auto on_second_instance = [main_thread](const shell::AppHandle& app,
                                          std::vector<std::string> arguments,
                                          std::string working_directory) {
    const nlohmann::json line = {{"cwd", working_directory},
                                 {"args", arguments},
                                 {"main_thread", std::this_thread::get_id() == main_thread}};
    std::ofstream(env_or("SI_RECORD", "/dev/null"), std::ios::app) << line.dump() << '\n';
    if (std::find(arguments.begin(), arguments.end(), "--quit") != arguments.end()) app.exit(0);
  };

  auto app = shell::Builder()
                 .add_facility(std::make_unique<shell::SingleInstanceFacility>(on_second_instance))
                 .add_facility(std::make_unique<TraceFacility>())
                 .setup([](const shell::AppHandle&) -> std::expected<void, shell::Error> {
                   std::ofstream(env_or("SI_READY", "/dev/null")) << "ready\n";
                   return {};
                 })
                 .build(std::move(context), std::move(backend));
  if (!app) {
    std::fprintf(stderr, "%s\n", app.error().debug().c_str());
    return 2;
  }
  return app->run_return({});
}
