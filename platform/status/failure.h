#ifndef TARV_PLATFORM_STATUS_FAILURE_H_
#define TARV_PLATFORM_STATUS_FAILURE_H_

#include <exception>
#include <stdexcept>

#include "platform/status/status.h"

namespace tarv {

// A Status thrown: the failures of the layers whose work runs as a series of calls that each may
// fail (the database layer's statements, the XML binding's getters) are exceptions that carry
// their kind, so that the code that catches them decides on the kind. what() is the status's
// message.
class Failure : public std::runtime_error {
 public:
  explicit Failure(Status status);

  const Status& status() const { return status_; }

 private:
  Status status_;
};

// Where exceptions end and Status begins: the status a Failure carries; any other exception is a
// failure of kind kFailed with its what().
Status StatusOf(const std::exception& failure);

// Runs `work`, whose calls into the layers below may throw Failures, at the edge that owns the
// action: returns what `work` returns (a Status or a Result), or the Status of the Failure it
// throws, kind and detail kept. Any other exception (a fault of the program) passes on.
template <class Work>
auto CatchingFailures(Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const Failure& failure) {
    return failure.status();
  }
}

}  // namespace tarv

#endif  // TARV_PLATFORM_STATUS_FAILURE_H_
