#ifndef TARV_RESTSERVER_WRITERS_WRITE_FAILURE_H_
#define TARV_RESTSERVER_WRITERS_WRITE_FAILURE_H_

#include <exception>
#include <string>

namespace tarv::rest {

// The text a writer reports when another transaction holds the rows it needs.
inline constexpr char kBusyNetworkMessage[] = "Red saturada, por favor inténtelo más tarde.";

// True when `failure` is a database deadlock, lock conflict, update conflict or
// lock time-out, told by its Firebird error code: the same work may succeed
// when tried again later.
bool IsBusyFailure(const std::exception& failure);

// The text of a failure inside a write: kBusyNetworkMessage for a busy
// database, otherwise the failure's own message.
std::string FailureText(const std::exception& failure);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_WRITERS_WRITE_FAILURE_H_
