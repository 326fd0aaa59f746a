#ifndef TARV_RESTSERVER_WRITERS_WRITE_FAILURE_H_
#define TARV_RESTSERVER_WRITERS_WRITE_FAILURE_H_

#include <string>

#include "platform/status/status.h"

namespace tarv::rest {

// The text a writer reports when another transaction holds the rows it needs.
inline constexpr char kBusyNetworkMessage[] = "Red saturada, por favor inténtelo más tarde.";

// The text of a write's failure as a reply shows it: kBusyNetworkMessage for a busy database,
// otherwise the failure's own message.
std::string FailureText(const Status& failure);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_WRITERS_WRITE_FAILURE_H_
