#include "platform/status/status.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/status/failure.h"
#include "platform/status/result.h"

namespace tarv {
namespace {

TEST(StatusTest, SuccessHasNoKindAndNoMessage) {
  const Status ok;
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(ok.kind(), Status::Kind::kOk);
  EXPECT_EQ(ok.message(), "");
  EXPECT_TRUE(ok.WithPrefix("Error: ").ok());
  EXPECT_EQ(ok.WithPrefix("Error: ").message(), "");
}

TEST(StatusTest, EachFailureKeepsItsKindUnderAPrefix) {
  struct Case {
    Status status;
    Status::Kind kind;
  };
  const Case cases[] = {
      {Status::Failed("m"), Status::Kind::kFailed},
      {Status::Busy("m"), Status::Kind::kBusy},
      {Status::MissingTable("m"), Status::Kind::kMissingTable},
      {Status::ConnectionLost("m"), Status::Kind::kConnectionLost},
      {Status::WrongDocument("m"), Status::Kind::kWrongDocument},
      {Status::AlreadyExists("m"), Status::Kind::kAlreadyExists},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.status.ok());
    EXPECT_EQ(c.status.kind(), c.kind);
    const Status prefixed = c.status.WithPrefix("Serie: ");
    EXPECT_EQ(prefixed.kind(), c.kind);
    EXPECT_EQ(prefixed.message(), "Serie: m");
  }
  EXPECT_TRUE(Status::Busy("").IsBusy());
  EXPECT_FALSE(Status::Failed("Busy").IsBusy());  // the text never tells the kind
}

TEST(ResultTest, HoldsAValueOrAFailure) {
  const Result<int> value = 7;
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(*value, 7);
  EXPECT_TRUE(value.status().ok());
  EXPECT_EQ(value.value_or(0), 7);

  const Result<std::string> failure = Status::Busy("held");
  ASSERT_FALSE(failure.ok());
  EXPECT_TRUE(failure.status().IsBusy());
  EXPECT_EQ(failure.status().message(), "held");
  EXPECT_EQ(failure.value_or("SYSDBA"), "SYSDBA");
}

TEST(FailureTest, StatusOfAnExceptionIsTheCarriedOneOrAPlainFailure) {
  const Failure carried(Status::MissingTable("Table unknown"));
  EXPECT_STREQ(carried.what(), "Table unknown");
  EXPECT_TRUE(StatusOf(carried).IsMissingTable());
  EXPECT_EQ(StatusOf(carried).message(), "Table unknown");

  const std::runtime_error plain("Table unknown");
  const Status status = StatusOf(plain);
  EXPECT_EQ(status.kind(), Status::Kind::kFailed);
  EXPECT_EQ(status.message(), "Table unknown");
}

}  // namespace
}  // namespace tarv
