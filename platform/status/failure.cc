/*
 * Builds a Failure only from a failed Status, ending the process for a successful one, and maps
 * any exception back to a Status.
 */
#include "platform/status/failure.h"

#include <utility>

namespace tarv {

Failure::Failure(Status status) : std::runtime_error(status.message()), status_(std::move(status)) {
  if (status_.ok()) ProgrammingError("a Failure thrown for a successful Status");
}

Status StatusOf(const std::exception& failure) {
  if (const auto* carried = dynamic_cast<const Failure*>(&failure)) return carried->status();
  return Status::Failed(failure.what());
}

}  // namespace tarv
