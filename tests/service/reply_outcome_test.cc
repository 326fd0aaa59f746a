/*
 * Checks ClassifyReply against a table of cases. Only status 200 counts as delivered, and then the
 * reply is accepted exactly when it contains an uppercase "OK" somewhere in it.
 */
#include "service/platform/reply_outcome.h"

#include <gtest/gtest.h>

#include <string>

namespace tarv::service {
namespace {

TEST(ReplyOutcomeTest, StatusAndReplyDecide) {
  struct Case {
    int status;
    std::string reply;
    ReplyOutcome expected;
  };
  // The match is case-sensitive and not anchored, so "NOT OK" and a JSON body holding "OK" are
  // accepted while "ok" is not. A 201 is not delivered even with "OK".
  const Case cases[] = {
      {200, "OK", ReplyOutcome::kAccepted},
      {200, "{\"estado\":\"OK\"}", ReplyOutcome::kAccepted},
      {200, "NOT OK", ReplyOutcome::kAccepted},
      {200, "ok", ReplyOutcome::kRejected},
      {200, "", ReplyOutcome::kRejected},
      {200, "Error: clave", ReplyOutcome::kRejected},
      {500, "OK", ReplyOutcome::kNotDelivered},
      {404, "", ReplyOutcome::kNotDelivered},
      {503, "Service Unavailable", ReplyOutcome::kNotDelivered},
      {201, "OK", ReplyOutcome::kNotDelivered},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyReply(c.status, c.reply), c.expected) << c.status << " " << c.reply;
  }
}

}  // namespace
}  // namespace tarv::service
