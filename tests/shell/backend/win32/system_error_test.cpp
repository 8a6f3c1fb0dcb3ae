#include <gtest/gtest.h>

#include "shell/backend/win32/system_error.h"

namespace shell::win32 {
namespace {

TEST(SystemError, NamesTheCallAndTheCodeAndNeverCallsAFailureASuccess) {
  const Error missing = system_error("CreateFileW", ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing.debug(), "CreateFileW: " + missing.display());
  EXPECT_TRUE(missing.display().ends_with(" (os error 2)")) << missing.display();

  // A call that failed without setting the thread's error code.
  const Error silent = system_error("CreateWindowExW", ERROR_SUCCESS);
  EXPECT_EQ(silent.debug(), "CreateWindowExW: Failed without an error code (os error 0)");
}

}  // namespace
}  // namespace shell::win32
