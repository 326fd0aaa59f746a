/*
 * Checks ClassifyReply, which sorts a post by HTTP status and reply text into accepted, rejected
 * or not delivered.
 */
#include "service/post_outcome.h"

#include <gtest/gtest.h>

#include <string>

namespace tarv::service {
namespace {

TEST(PostOutcomeTest, StatusAndReplyDecide) {
  struct Case {
    int status;
    std::string reply;
    PostOutcome expected;
  };
  // Only status 200 can be accepted, and then only when the reply holds upper-case OK, as NOT OK
  // and the JSON object show. Lower-case ok, an empty reply or an error text is rejected, and any
  // other status, even 201, is not delivered.
  const Case cases[] = {
      {200, "OK", PostOutcome::kAccepted},
      {200, "{\"estado\":\"OK\"}", PostOutcome::kAccepted},
      {200, "NOT OK", PostOutcome::kAccepted},
      {200, "ok", PostOutcome::kRejected},
      {200, "", PostOutcome::kRejected},
      {200, "Error: clave", PostOutcome::kRejected},
      {500, "OK", PostOutcome::kNotDelivered},
      {404, "", PostOutcome::kNotDelivered},
      {503, "Service Unavailable", PostOutcome::kNotDelivered},
      {201, "OK", PostOutcome::kNotDelivered},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyReply(c.status, c.reply), c.expected) << c.status << " " << c.reply;
  }
}

}  // namespace
}  // namespace tarv::service
