/*
 * Builds the two kinds of PostOutcome. Each factory sets only its own fields; the rest keep their
 * defaults: not replied, status 0, kOther, empty strings.
 */
#include "platform/https/post_outcome.h"

#include <utility>

namespace tarv::https {

PostOutcome PostOutcome::Reply(long status, std::string body) {
  PostOutcome outcome;
  outcome.replied_ = true;
  outcome.status_ = status;
  outcome.body_ = std::move(body);
  return outcome;
}

PostOutcome PostOutcome::Failure(TransportError error, std::string message) {
  PostOutcome outcome;
  outcome.error_ = error;
  outcome.message_ = std::move(message);
  return outcome;
}

}  // namespace tarv::https
