/*
 * Checks UniqueFd ownership: a move empties the source, the descriptor stays open while the new
 * owner lives and is closed when it leaves scope, and negative values mean none.
 */
#include "shell/platform/posix_handles.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <utility>

namespace shell {
namespace {

TEST(UniqueFd, ClosesTheDescriptorOnceAndTakesNegativeValuesForNone) {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    UniqueFd owner(fd);
    UniqueFd other = std::move(owner);
    EXPECT_FALSE(owner);
    EXPECT_EQ(other.get(), fd);
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
  }
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
  EXPECT_FALSE(UniqueFd(-1));
  EXPECT_FALSE(UniqueFd(-7));
}

}  // namespace
}  // namespace shell
