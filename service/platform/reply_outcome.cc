/*
 * Any status other than 200 is not delivered; otherwise an "OK" anywhere in the reply means
 * accepted.
 */
#include "service/platform/reply_outcome.h"

namespace tarv::service {

ReplyOutcome ClassifyReply(int status, std::string_view reply) {
  if (status != 200) return ReplyOutcome::kNotDelivered;
  return reply.find("OK") != std::string_view::npos ? ReplyOutcome::kAccepted
                                                    : ReplyOutcome::kRejected;
}

}  // namespace tarv::service
