/*
 * Any status other than 200 is not delivered; otherwise an "OK" anywhere in the reply means
 * accepted, and its absence means rejected.
 */
#include "service/post_outcome.h"

namespace tarv::service {

PostOutcome ClassifyReply(int status, std::string_view reply) {
  if (status != 200) return PostOutcome::kNotDelivered;
  return reply.find("OK") != std::string_view::npos ? PostOutcome::kAccepted : PostOutcome::kRejected;
}

}  // namespace tarv::service
