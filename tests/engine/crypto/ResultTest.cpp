// engine::Result is header-only in engine/core; its checks live beside its first users.
#include "engine/base/Result.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::Result;

TEST(Result, HoldsAValueOrAnError) {
  auto ok = Result<int>::Ok(7);
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, 7);
  EXPECT_TRUE(ok.error().empty());
  auto bad = Result<int>::Fail("no number");
  EXPECT_FALSE(bad);
  EXPECT_EQ(bad.error(), "no number");
  EXPECT_EQ(bad.value_or(3), 3);
  // An empty error text still reads as a failure with a message.
  EXPECT_FALSE(Result<int>::Fail(""));
  EXPECT_FALSE(Result<int>::Fail("").error().empty());
  auto passed = Result<std::string>::FailFrom(bad, "reading: ");
  EXPECT_EQ(passed.error(), "reading: no number");
}

TEST(Result, MoveOnlyValuesAndVoid) {
  auto r = Result<std::unique_ptr<int>>::Ok(std::make_unique<int>(5));
  ASSERT_TRUE(r);
  EXPECT_EQ(**r, 5);
  std::unique_ptr<int> taken = std::move(r).value();
  EXPECT_EQ(*taken, 5);

  auto v = Result<void>::Ok();
  EXPECT_TRUE(v.ok());
  auto f = Result<void>::Fail("disk full");
  EXPECT_FALSE(f);
  EXPECT_EQ(f.error(), "disk full");
}

TEST(ResultDeathTest, ValueOfAFailureAbortsWithTheError) {
  auto bad = Result<int>::Fail("the reason");
  EXPECT_DEATH((void)bad.value(), "the reason");
}

}  // namespace
