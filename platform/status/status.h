#ifndef TARV_PLATFORM_STATUS_STATUS_H_
#define TARV_PLATFORM_STATUS_STATUS_H_

#include <any>
#include <string>
#include <string_view>
#include <utility>

namespace tarv {

// The outcome of an operation: success, or a failure with a kind and a message. The kind is
// decided where the fault is known, and callers decide on the kind alone, never on the message;
// the message says what happened (a database's own wording, a check's reason) and is the text
// that a caller shows when it has no text of its own for the kind.
class [[nodiscard]] Status {
 public:
  enum class Kind {
    kOk,
    // Any failure without a kind of its own.
    kFailed,
    // Another transaction holds what the work needs (a deadlock, a lock or update conflict, a
    // lock time-out): the same work may succeed when tried again later.
    kBusy,
    // The database lacks a table that the work uses.
    kMissingTable,
    // The connection to the database is gone.
    kConnectionLost,
    // A document whose root element is not the one asked for.
    kWrongDocument,
    // Refused: what the work would create exists already.
    kAlreadyExists,
    // Refused by the work's own rules: a value that fails a check, or data that does not allow
    // the work (a record the ERP lacks, or holds in a state that forbids it). The same work fails
    // again until the value or the data change. The message names the rule.
    kRefused,
    // Left because what runs it stops (the server, the service, a run its user ends): the work was
    // left before it was made permanent, and nothing of it was written; the same work may be sent
    // again once it runs. No fault of the work itself.
    kStopping,
  };

  // Success.
  Status() = default;
  static Status OK() { return Status(); }

  static Status Failed(std::string_view message) { return Status(Kind::kFailed, message); }
  static Status Busy(std::string_view message) { return Status(Kind::kBusy, message); }
  static Status MissingTable(std::string_view message) {
    return Status(Kind::kMissingTable, message);
  }
  static Status ConnectionLost(std::string_view message) {
    return Status(Kind::kConnectionLost, message);
  }
  static Status WrongDocument(std::string_view message) {
    return Status(Kind::kWrongDocument, message);
  }
  static Status AlreadyExists(std::string_view message) {
    return Status(Kind::kAlreadyExists, message);
  }
  static Status Refused(std::string_view message) { return Status(Kind::kRefused, message); }
  static Status Stopping(std::string_view message) { return Status(Kind::kStopping, message); }

  // A failure of `kind` with `message`. `kind` must not be kOk: success has no message, and is
  // made only by Status() and OK(). A kOk here ends the process (see ProgrammingError).
  Status(Kind kind, std::string_view message);

  bool ok() const { return kind_ == Kind::kOk; }
  Kind kind() const { return kind_; }
  // Empty for success.
  const std::string& message() const { return message_; }

  bool IsBusy() const { return kind_ == Kind::kBusy; }
  bool IsMissingTable() const { return kind_ == Kind::kMissingTable; }
  bool IsConnectionLost() const { return kind_ == Kind::kConnectionLost; }
  bool IsWrongDocument() const { return kind_ == Kind::kWrongDocument; }
  bool IsAlreadyExists() const { return kind_ == Kind::kAlreadyExists; }
  bool IsRefused() const { return kind_ == Kind::kRefused; }
  bool IsStopping() const { return kind_ == Kind::kStopping; }

  // The same failure with `prefix` before its message, and the same detail; success stays
  // success.
  Status WithPrefix(std::string_view prefix) const;

  // The same failure carrying `detail`: the data its message is made of (the step that failed,
  // what is wrong with a file, the kind of a transport failure), kept for an edge that forms a text
  // of its own from it. A status carries at most one detail; this one replaces any other. Any
  // copyable type will do; a type of the failure's own names what it is. Success takes no detail:
  // asking for one ends the process (see ProgrammingError).
  template <class Detail>
  Status WithDetail(Detail detail) const {
    RequireFailureForDetail();
    Status status = *this;
    status.detail_ = std::move(detail);
    return status;
  }

  // The detail when it is a `Detail`; nullptr otherwise, and always for success.
  template <class Detail>
  const Detail* detail() const {
    return std::any_cast<Detail>(&detail_);
  }

 private:
  // Ends the process when this is success (WithDetail).
  void RequireFailureForDetail() const;

  Kind kind_ = Kind::kOk;
  std::string message_;
  std::any detail_;
};

// The name of `kind` as the code writes it ("kBusy").
std::string_view KindName(Status::Kind kind);

// Ends the process at once after writing "Programming error: " + `what` and, for a failure, its
// kind and message, to standard error. For the misuses of Status and Result that no caller can
// recover from: going on would read a value that does not exist or report a failure as success.
[[noreturn]] void ProgrammingError(std::string_view what, const Status& status = Status());

}  // namespace tarv

#endif  // TARV_PLATFORM_STATUS_STATUS_H_
