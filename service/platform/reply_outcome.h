// What a platform reply means for the queued change it answered.
#ifndef TARV_SERVICE_PLATFORM_REPLY_OUTCOME_H_
#define TARV_SERVICE_PLATFORM_REPLY_OUTCOME_H_

#include <string_view>

namespace tarv::service {

enum class ReplyOutcome {
  kAccepted,  // status 200 and "OK" in the reply: delete the queued events, log success
  kRejected,  // status 200 without "OK": delete the events all the same, log the reply as an error
  kNotDelivered,  // any other status: keep the events for a later tick, log a connection error
};

// Classifies one reply. "OK" is searched case-sensitively anywhere, so "NOT OK" counts as accepted.
ReplyOutcome ClassifyReply(int status, std::string_view reply);

}  // namespace tarv::service

#endif  // TARV_SERVICE_PLATFORM_REPLY_OUTCOME_H_
