#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/status/failure.h"

namespace tarv::fb {

// Firebird error codes ("gds codes") that callers test for.
namespace error_code {
inline constexpr std::int64_t kLogin = 335544472;         // isc_login: wrong user name or password
inline constexpr std::int64_t kNetworkError = 335544721;  // isc_network_error: server unreachable
inline constexpr std::int64_t kIoError = 335544344;       // isc_io_error: database file I/O failed
inline constexpr std::int64_t kDeadlock = 335544336;      // isc_deadlock
inline constexpr std::int64_t kLockConflict = 335544345;  // isc_lock_conflict
inline constexpr std::int64_t kUpdateConflict = 335544451;  // isc_update_conflict
inline constexpr std::int64_t kLockTimeout = 335544510;     // isc_lock_timeout
inline constexpr std::int64_t kShutdown = 335544528;  // isc_shutdown: the database was shut down
inline constexpr std::int64_t kConnectionLost = 335544648;    // isc_conn_lost
inline constexpr std::int64_t kNetworkRead = 335544726;       // isc_net_read_err
inline constexpr std::int64_t kNetworkWrite = 335544727;      // isc_net_write_err
inline constexpr std::int64_t kLostDbConnection = 335544741;  // isc_lost_db_connection
inline constexpr std::int64_t kAttachmentShutdown =
    335544856;                                            // isc_att_shutdown: the server ended it
inline constexpr std::int64_t kTableUnknown = 335544580;  // isc_dsql_relation_err: "Table unknown"
inline constexpr std::int64_t kDuplicateInIndex =
    335544349;  // isc_no_dup: a duplicate in a unique index
inline constexpr std::int64_t kUniqueKeyViolation =
    335544665;  // isc_unique_key_violation: in a constraint
}  // namespace error_code

// A Firebird error code and the kind of failure it tells.
struct CodeKind {
  std::int64_t code;
  tarv::Status::Kind kind;
};

// The codes that tell a kind of their own, in the order they decide: a failure takes the kind of
// the first row whose code its status vector holds, so that a busy record outranks a connection
// that went with it, and both a missing table. A failure without any of them is of kind kFailed.
//
//   kBusy           a deadlock, a lock or update conflict, a lock time-out: another transaction
//                   holds what the work needs, and the work may succeed when tried again later;
//   kConnectionLost the server ended the connection (an administrator, a shutdown) or cannot be
//                   reached any more;
//   kMissingTable   a statement names a table the database lacks ("Table unknown").
inline constexpr CodeKind kCodeKinds[] = {
    {error_code::kDeadlock, tarv::Status::Kind::kBusy},
    {error_code::kLockConflict, tarv::Status::Kind::kBusy},
    {error_code::kUpdateConflict, tarv::Status::Kind::kBusy},
    {error_code::kLockTimeout, tarv::Status::Kind::kBusy},
    {error_code::kAttachmentShutdown, tarv::Status::Kind::kConnectionLost},
    {error_code::kShutdown, tarv::Status::Kind::kConnectionLost},
    {error_code::kConnectionLost, tarv::Status::Kind::kConnectionLost},
    {error_code::kNetworkError, tarv::Status::Kind::kConnectionLost},
    {error_code::kNetworkRead, tarv::Status::Kind::kConnectionLost},
    {error_code::kNetworkWrite, tarv::Status::Kind::kConnectionLost},
    {error_code::kLostDbConnection, tarv::Status::Kind::kConnectionLost},
    {error_code::kTableUnknown, tarv::Status::Kind::kMissingTable},
};

// The kind of a failure whose status vector holds `codes` (see kCodeKinds).
tarv::Status::Kind KindOfCodes(const std::vector<std::int64_t>& codes);

// Every failure of this layer. what() is the whole message as Firebird prints it: each line of the
// status vector, the second and later ones starting with "-", joined by "\n". codes() are the gds
// codes of the vector, in order (empty for the layer's own failures, such as an unknown field
// name). Neither ever holds the password of a connection. Its status() has the kind its codes tell
// (KindOfCodes).
class Error : public Failure {
 public:
  // `unique_index`: see unique_index().
  explicit Error(const std::string& message, std::vector<std::int64_t> codes = {},
                 std::string unique_index = {});

  const std::vector<std::int64_t>& codes() const { return codes_; }

  // For a statement that broke a unique index or a primary or unique key constraint: the index's or
  // the constraint's name, as the server names it in the status vector's arguments; "" for any
  // other failure.
  const std::string& unique_index() const { return unique_index_; }

  // True when `code` is one of codes().
  bool HasCode(std::int64_t code) const;

  bool IsLoginFailure() const { return HasCode(error_code::kLogin); }
  bool IsNetworkFailure() const { return HasCode(error_code::kNetworkError); }
  bool IsIoFailure() const { return HasCode(error_code::kIoError); }

  // True for a deadlock, a lock or update conflict, or a lock time-out: the failure is of kind
  // kBusy.
  bool IsDeadlockOrLockConflict() const { return status().IsBusy(); }

  // True when the connection is gone: the failure is of kind kConnectionLost.
  bool IsConnectionLost() const { return status().IsConnectionLost(); }

 private:
  std::vector<std::int64_t> codes_;
  std::string unique_index_;
};

// The failure of a call on a connection already known to be lost (Attachment::lost()).
Error ConnectionLostError();

}  // namespace tarv::fb
