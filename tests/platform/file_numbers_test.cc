// File numbers: the lowest number no open file holds.
#include "platform/file_numbers.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNumbersTest, HandsOutTheLowestFreeNumber) {
  platform::FileNumbers numbers;
  platform::FileNumber first(numbers);
  {
    platform::FileNumber second(numbers);
    platform::FileNumber third(numbers);
    EXPECT_EQ(first.number(), 1);
    EXPECT_EQ(second.number(), 2);
    EXPECT_EQ(third.number(), 3);
    second.Close();
    platform::FileNumber again(numbers);
    EXPECT_EQ(again.number(), 2);
  }
  platform::FileNumber after(numbers);
  EXPECT_EQ(after.number(), 2);
  first.Close();
  first.Close();  // a second close releases nothing more
  EXPECT_EQ(platform::FileNumber(numbers).number(), 1);
  EXPECT_EQ(after.number(), 2);
}

}  // namespace
