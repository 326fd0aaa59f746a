// A descriptor closes what it owns exactly once: never a number the system has given out again.
#include "platform/posix/descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

namespace tarv {
namespace {

int OpenNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

// Whether `fd` is an open descriptor of this process.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(DescriptorTest, ClosedEarlyItLeavesTheNumberToWhoeverGetsItNext) {
  int reused = -1;
  {
    Descriptor first(OpenNull());
    const int number = first.get();
    EXPECT_EQ(first.Close(), 0);
    EXPECT_FALSE(first.valid());
    EXPECT_FALSE(IsOpen(number));
    reused = OpenNull();
    ASSERT_EQ(reused, number);  // the lowest free number
  }
  EXPECT_TRUE(IsOpen(reused));
  ::close(reused);
}

TEST(DescriptorTest, MovedItIsClosedByItsNewOwnerOnly) {
  Descriptor owner;
  int number = -1;
  {
    Descriptor first(OpenNull());
    number = first.get();
    owner = std::move(first);
  }
  EXPECT_TRUE(IsOpen(number));
  EXPECT_EQ(owner.get(), number);
  Descriptor taken(std::move(owner));
  EXPECT_FALSE(owner.valid());
  EXPECT_TRUE(IsOpen(number));
}

TEST(DescriptorTest, ResetAndAssignmentCloseWhatWasHeld) {
  Descriptor held(OpenNull());
  const int old_number = held.get();
  const int new_number = OpenNull();
  held.Reset(new_number);
  EXPECT_FALSE(IsOpen(old_number));
  EXPECT_TRUE(IsOpen(new_number));

  const int third = OpenNull();
  held = Descriptor(third);
  EXPECT_FALSE(IsOpen(new_number));
  EXPECT_TRUE(IsOpen(third));
}

TEST(DescriptorTest, AFailedOpenIsNoDescriptor) {
  Descriptor failed(::open("/no/existe/ñandú", O_RDONLY | O_CLOEXEC));
  EXPECT_FALSE(failed.valid());
}

}  // namespace
}  // namespace tarv
