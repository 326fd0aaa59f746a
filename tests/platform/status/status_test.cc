/*
 * Tests the status types: that Status keeps its kind and an optional typed detail through copies
 * and prefixes, that Result holds either a value or a failed Status, and that the Failure
 * exception carries a Status across a throw. The kind is always set by the factory or constructor,
 * never read from the message text. The death tests check that each misuse ends the process with a
 * message naming it.
 */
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
  // Prefixing a success adds no text, so WithPrefix only changes the message of a failure.
  EXPECT_TRUE(ok.WithPrefix("Error: ").ok());
  EXPECT_EQ(ok.WithPrefix("Error: ").message(), "");
}

TEST(StatusTest, EachFailureKeepsItsKindUnderAPrefix) {
  struct Case {
    Status status;
    Status::Kind kind;
  };
  // Each factory is paired with its kind; the explicit (Kind, message) constructor must give the
  // same kind as the Refused factory.
  const Case cases[] = {
      {Status::Failed("m"), Status::Kind::kFailed},
      {Status::Busy("m"), Status::Kind::kBusy},
      {Status::MissingTable("m"), Status::Kind::kMissingTable},
      {Status::ConnectionLost("m"), Status::Kind::kConnectionLost},
      {Status::WrongDocument("m"), Status::Kind::kWrongDocument},
      {Status::AlreadyExists("m"), Status::Kind::kAlreadyExists},
      {Status::Refused("m"), Status::Kind::kRefused},
      {Status(Status::Kind::kRefused, "m"), Status::Kind::kRefused},
      {Status::Stopping("m"), Status::Kind::kStopping},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.status.ok());
    EXPECT_EQ(c.status.kind(), c.kind);
    const Status prefixed = c.status.WithPrefix("Serie: ");
    EXPECT_EQ(prefixed.kind(), c.kind);
    // The prefix goes straight before the message, with nothing inserted between, so "Serie: " and
    // "m" give "Serie: m".
    EXPECT_EQ(prefixed.message(), "Serie: m");
  }
  EXPECT_TRUE(Status::Busy("").IsBusy());
  EXPECT_TRUE(Status::Refused("").IsRefused());
  EXPECT_FALSE(Status::Failed("").IsRefused());
  EXPECT_FALSE(Status::Failed("Busy").IsBusy());  // the text never tells the kind
  EXPECT_TRUE(Status::Stopping("").IsStopping());
  EXPECT_FALSE(Status::ConnectionLost("").IsStopping());
}

// What a detail of the tests' own is: the data a message is made of.
struct FailedStep {
  // Only a value the test can compare after the detail has passed through copies, prefixes,
  // Results and throws.
  int number = 0;
};

TEST(StatusTest, ADetailTravelsWithItsFailureAndAnswersOnlyToItsType) {
  const Status plain = Status::Busy("object in use");
  EXPECT_EQ(plain.detail<FailedStep>(), nullptr);

  // WithDetail returns a new Status and leaves the original alone; detail<T> answers only for the
  // exact stored type, so asking for int below gives null.
  const Status step = plain.WithDetail(FailedStep{1012});
  ASSERT_NE(step.detail<FailedStep>(), nullptr);
  EXPECT_EQ(step.detail<FailedStep>()->number, 1012);
  EXPECT_EQ(step.detail<int>(), nullptr);
  EXPECT_TRUE(step.IsBusy());
  EXPECT_EQ(step.message(), "object in use");
  EXPECT_EQ(plain.detail<FailedStep>(), nullptr);  // the status it came from is unchanged

  const Status prefixed = step.WithPrefix("Paso: ");
  EXPECT_EQ(prefixed.message(), "Paso: object in use");
  ASSERT_NE(prefixed.detail<FailedStep>(), nullptr);
  EXPECT_EQ(prefixed.detail<FailedStep>()->number, 1012);

  // A second WithDetail replaces the detail: the FailedStep is gone and only the int answers.
  const Status replaced = step.WithDetail(7);
  EXPECT_EQ(replaced.detail<FailedStep>(), nullptr);
  ASSERT_NE(replaced.detail<int>(), nullptr);
  EXPECT_EQ(*replaced.detail<int>(), 7);

  // Turning a failed Status into a Result keeps its detail, reachable through status().
  const Result<std::string> failure = step;
  ASSERT_NE(failure.status().detail<FailedStep>(), nullptr);
  EXPECT_EQ(Status::OK().detail<FailedStep>(), nullptr);
}

TEST(ResultTest, HoldsAValueOrAFailure) {
  // Result converts implicitly from a value or from a failed Status; value_or gives the fallback
  // only in the failed case.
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

// KindName gives the enumerator's own spelling, k prefix included.
TEST(StatusTest, KindNames) {
  EXPECT_EQ(KindName(Status::Kind::kOk), "kOk");
  EXPECT_EQ(KindName(Status::Kind::kConnectionLost), "kConnectionLost");
  EXPECT_EQ(KindName(Status::Kind::kRefused), "kRefused");
  EXPECT_EQ(KindName(Status::Kind::kStopping), "kStopping");
}

// The misuses that would report a failure as a success, or read a value that is not there, end
// the process with a message that names the failure, in every build.
TEST(StatusDeathTest, ASuccessWithAMessageIsRefused) {
  // The check is in the constructor itself, so merely building a kOk Status with text aborts.
  EXPECT_DEATH(static_cast<void>(Status(Status::Kind::kOk, "listo")),
               "Programming error: a Status of kind kOk made with a message");
}

TEST(ResultDeathTest, TheValueOfAFailureIsNeverRead) {
  const Result<std::string> failure = Status::Busy("fila ocupada");
  // EXPECT_DEATH matches a regular expression, hence the escaped parentheses; the message names
  // the kind and the failure's own text.
  const auto expected =
      "Programming error: the value of a failed Result read \\(kBusy: fila ocupada\\)";
  EXPECT_DEATH(static_cast<void>(failure.value()), expected);
  EXPECT_DEATH(static_cast<void>(*failure), expected);
  EXPECT_DEATH(static_cast<void>(failure->size()), expected);
  Result<std::string> movable = Status::Refused("sin serie");
  // The rvalue overload of value() checks too; only the kind and message part of the text is
  // matched here.
  EXPECT_DEATH(static_cast<void>(std::move(movable).value()), "kRefused: sin serie");
}

TEST(StatusDeathTest, ASuccessTakesNoDetail) {
  EXPECT_DEATH(static_cast<void>(Status::OK().WithDetail(FailedStep{1})),
               "Programming error: a detail given to a successful Status");
}

TEST(ResultDeathTest, AResultIsNeverMadeFromASuccess) {
  EXPECT_DEATH(static_cast<void>(Result<int>(Status::OK())),
               "Programming error: a Result made from a successful Status");
}

TEST(FailureDeathTest, AFailureNeverCarriesASuccess) {
  EXPECT_DEATH(static_cast<void>(Failure(Status())),
               "Programming error: a Failure thrown for a successful Status");
}

TEST(FailureTest, StatusOfAnExceptionIsTheCarriedOneOrAPlainFailure) {
  const Failure carried(Status::MissingTable("Table unknown"));
  // what() is the carried Status's message, without the kind.
  EXPECT_STREQ(carried.what(), "Table unknown");
  EXPECT_TRUE(StatusOf(carried).IsMissingTable());
  EXPECT_EQ(StatusOf(carried).message(), "Table unknown");

  const Failure with_detail(Status::Failed("m").WithDetail(FailedStep{3}));
  ASSERT_NE(StatusOf(with_detail).detail<FailedStep>(), nullptr);
  EXPECT_EQ(StatusOf(with_detail).detail<FailedStep>()->number, 3);

  const std::runtime_error plain("Table unknown");
  // CatchingFailures rethrows any exception that is not a Failure, but turns a Failure into its
  // Status, or into a failed Result when the callable returns one.
  EXPECT_THROW(CatchingFailures([&]() -> Status { throw plain; }), std::runtime_error);
  EXPECT_TRUE(CatchingFailures([&]() -> Status { throw carried; }).IsMissingTable());
  const Result<int> caught = CatchingFailures([&]() -> Result<int> { throw with_detail; });
  ASSERT_NE(caught.status().detail<FailedStep>(), nullptr);
  // A normal return passes through unchanged.
  EXPECT_EQ(*CatchingFailures([]() -> Result<int> { return 4; }), 4);

  // StatusOf on an exception that is not a Failure gives kFailed with the exception's what() as
  // the message.
  const Status status = StatusOf(plain);
  EXPECT_EQ(status.kind(), Status::Kind::kFailed);
  EXPECT_EQ(status.message(), "Table unknown");
}

}  // namespace
}  // namespace tarv
