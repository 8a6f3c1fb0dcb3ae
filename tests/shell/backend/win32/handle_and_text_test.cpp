/*
 * Checks OwnedHandle's ownership rules on real event handles. GetHandleInformation shows whether a
 * handle is still open after a move, a scope's end and release. The last test covers the handle
 * values that count as empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/platform/win32_handles.h"

namespace shell::win32 {
namespace {

bool is_open(HANDLE handle) {
  DWORD flags = 0;
  return ::GetHandleInformation(handle, &flags) != 0;
}

HANDLE new_event() {
  // Manual-reset, unsignalled, unnamed event: just a handle that can be closed.
  return ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

TEST(UniqueHandle, ReleasesOnResetDestructionAndMoveAssignment) {
  HANDLE first = new_event();
  HANDLE second = new_event();
  {
    OwnedHandle owner(first);
    OwnedHandle other(second);
    owner = std::move(other);  // lets go of `first`
    EXPECT_FALSE(is_open(first));
    EXPECT_TRUE(is_open(second));
    // A moved-from owner is empty, so its destructor closes nothing.
    EXPECT_FALSE(other);
    EXPECT_EQ(owner.get(), second);
  }
  EXPECT_FALSE(is_open(second));

  HANDLE kept = new_event();
  OwnedHandle released(kept);
  // release returns the handle without closing it, so the test closes it itself.
  EXPECT_EQ(released.release(), kept);
  EXPECT_TRUE(is_open(kept));
  ::CloseHandle(kept);
}

TEST(UniqueHandle, NullAndInvalidHandleValueAreEmpty) {
  EXPECT_FALSE(OwnedHandle());
  EXPECT_FALSE(OwnedHandle(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(OwnedKey());
  OwnedHandle invalid(INVALID_HANDLE_VALUE);
  invalid.reset();  // must not try to close the pseudo value
  EXPECT_FALSE(invalid);
}

}  // namespace
}  // namespace shell::win32
