// A thread with a stack size of its own choosing, which std::thread cannot give. The owner joins
// it: destroying a StackThread waits for the thread to end.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "shell/platform/error.h"

namespace app {

struct ThreadOptions {
  std::string name;        // shown by debuggers and the system's tools; may be shortened
  std::size_t stack_size;  // bytes, reserved up front and committed on demand
};

class StackThread {
 public:
  // Starts `body` on a new thread; an error says why the system refused to create it.
  static std::expected<StackThread, shell::Error> start(const ThreadOptions& options,
                                                        std::function<void()> body);

  StackThread(StackThread&&) noexcept;
  StackThread& operator=(StackThread&&) noexcept;
  ~StackThread();

  // Waits for the thread to end; does nothing the second time.
  void join();

  struct Native;  // the platform's thread handle and the body it runs

 private:
  explicit StackThread(std::unique_ptr<Native> native);
  std::unique_ptr<Native> native_;
};

}  // namespace app
