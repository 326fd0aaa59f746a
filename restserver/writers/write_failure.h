#ifndef TARV_RESTSERVER_WRITERS_WRITE_FAILURE_H_
#define TARV_RESTSERVER_WRITERS_WRITE_FAILURE_H_

#include <string>
#include <string_view>

#include "platform/status/failure.h"
#include "platform/status/status.h"

namespace tarv::rest {

// The text a writer reports when another transaction holds the rows it needs.
inline constexpr char kBusyNetworkMessage[] = "Red saturada, por favor inténtelo más tarde.";

// The text of a write's failure as a reply shows it: kBusyNetworkMessage for a busy database,
// otherwise the failure's own message.
std::string FailureText(const Status& failure);

// `failure` with `prefix` before its message, of its own kind; a busy failure as it is, since its
// text is kBusyNetworkMessage wherever it is shown.
Status WithPrefixUnlessBusy(const Status& failure, std::string_view prefix);

// What `work` gives (a Status or a Result), or the Status of what it throws (StatusOf): where a
// series of database calls, which throw, ends in a value.
template <class Work>
auto Caught(Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const std::exception& failure) {
    return StatusOf(failure);
  }
}

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_WRITERS_WRITE_FAILURE_H_
