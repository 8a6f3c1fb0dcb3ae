/*
 * Implements StackThread with pthreads: start sets the requested stack size on thread attributes,
 * creates the thread running the stored body, and names it; join and destruction wait for it. The
 * body lives in a heap-allocated Native whose address is passed to the thread, so moving a
 * StackThread never moves what the running thread reads. System refusals become shell::Error
 * values carrying strerror text and a debug string.
 */
#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "src/lib/stack_thread.h"

namespace app {

struct StackThread::Native {
  std::function<void()> body;
  pthread_t thread{};
  // Set only after pthread_create succeeds and cleared by join, so a thread is joined at most
  // once.
  bool joinable = false;
};

namespace {

// Linux keeps at most 15 bytes of a thread's name.
constexpr std::size_t max_thread_name = 15;

// Sorts common pthread error codes into a kind name for the debug text; any other code is
// Uncategorized.
const char* error_kind(int code) {
  switch (code) {
    case EAGAIN:
      return "WouldBlock";
    case ENOMEM:
      return "OutOfMemory";
    case EINVAL:
      return "InvalidInput";
    case EPERM:
      return "PermissionDenied";
    default:
      return "Uncategorized";
  }
}

shell::Error system_error(int code) {
  std::string message = std::strerror(code);
  std::string debug = "Os { code: " + std::to_string(code) + ", kind: " + error_kind(code) +
                      ", message: \"" + message + "\" }";
  return shell::Error(std::move(message), std::move(debug));
}

void* run_body(void* native) {
  static_cast<StackThread::Native*>(native)->body();
  return nullptr;
}

// Owns a pthread_attr_t for the few lines that need it.
class ThreadAttributes {
 public:
  // ok_ records whether init succeeded, so the destructor destroys only an initialised attribute
  // object.
  ThreadAttributes() : ok_(pthread_attr_init(&attr_) == 0) {}
  ~ThreadAttributes() {
    if (ok_) pthread_attr_destroy(&attr_);
  }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  bool ok() const { return ok_; }
  pthread_attr_t* get() { return &attr_; }

 private:
  pthread_attr_t attr_{};
  bool ok_;
};

}  // namespace

std::expected<StackThread, shell::Error> StackThread::start(const ThreadOptions& options,
                                                            std::function<void()> body) {
  ThreadAttributes attributes;
  // No code from pthread_attr_init is kept, so a failure is reported as ENOMEM.
  if (!attributes.ok()) return std::unexpected(system_error(ENOMEM));
  // Fails with EINVAL when the size is below the system's minimum stack size.
  if (int code = pthread_attr_setstacksize(attributes.get(), options.stack_size); code != 0) {
    return std::unexpected(system_error(code));
  }
  auto native = std::make_unique<Native>();
  native->body = std::move(body);
  // On failure, native is destroyed along with the body, which never runs.
  if (int code = pthread_create(&native->thread, attributes.get(), run_body, native.get());
      code != 0) {
    return std::unexpected(system_error(code));
  }
  native->joinable = true;
  // Naming is a courtesy to debuggers; a refusal changes nothing.
  (void)pthread_setname_np(native->thread, options.name.substr(0, max_thread_name).c_str());
  return StackThread(std::move(native));
}

void StackThread::join() {
  if (native_ && native_->joinable) {
    pthread_join(native_->thread, nullptr);
    native_->joinable = false;
  }
}

StackThread::StackThread(std::unique_ptr<Native> native) : native_(std::move(native)) {}
StackThread::StackThread(StackThread&&) noexcept = default;
// Joins this object's own thread first, so that thread is not abandoned when the other's is taken
// over.
StackThread& StackThread::operator=(StackThread&& other) noexcept {
  if (this != &other) {
    join();
    native_ = std::move(other.native_);
  }
  return *this;
}
StackThread::~StackThread() {
  join();
}

}  // namespace app
