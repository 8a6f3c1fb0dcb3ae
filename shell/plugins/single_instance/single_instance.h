// "single-instance": one running instance of the program per user. A later launch hands its
// working directory and arguments to the running instance and ends with exit code 0 during its
// own set-up, before anything else of the shell is set up; the running instance calls the
// program's callback with them on the main thread.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/plugins/single_instance/carrier.h"
#include "shell/runtime/app_handle.h"
#include "shell/runtime/facility.h"

namespace shell {

// The program's handler: the application, the later launch's arguments (program path first) and
// its working directory.
using SecondInstanceCallback = std::function<void(
    const AppHandle& app, std::vector<std::string> arguments, std::string working_directory)>;

class SingleInstanceFacility final : public Facility {
 public:
  explicit SingleInstanceFacility(SecondInstanceCallback callback);
  ~SingleInstanceFacility() override;

  std::string_view name() const override { return "single-instance"; }
  // A later launch does not return from here.
  std::expected<void, Error> setup(const AppHandle& app, const nlohmann::json& config) override;

 private:
  SecondInstanceCallback callback_;
  std::unique_ptr<single_instance::RunningInstance> running_;
};

}  // namespace shell
