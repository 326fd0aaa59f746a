#ifndef TARV_PLATFORM_STATUS_STATUS_H_
#define TARV_PLATFORM_STATUS_STATUS_H_

#include <any>
#include <cassert>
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
    // Its owner asked the work to stop before it ended: no failure to report, and the same work
    // goes again on a later run.
    kStopped,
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
  static Status Stopped(std::string_view message) { return Status(Kind::kStopped, message); }

  // A failure of `kind` (which must not be kOk) with `message`.
  Status(Kind kind, std::string_view message) : kind_(kind), message_(message) {}

  bool ok() const { return kind_ == Kind::kOk; }
  Kind kind() const { return kind_; }
  // Empty for success.
  const std::string& message() const { return message_; }

  bool IsBusy() const { return kind_ == Kind::kBusy; }
  bool IsMissingTable() const { return kind_ == Kind::kMissingTable; }
  bool IsConnectionLost() const { return kind_ == Kind::kConnectionLost; }
  bool IsWrongDocument() const { return kind_ == Kind::kWrongDocument; }
  bool IsAlreadyExists() const { return kind_ == Kind::kAlreadyExists; }
  bool IsStopped() const { return kind_ == Kind::kStopped; }

  // The same failure with `prefix` before its message, and the same detail; success stays
  // success.
  Status WithPrefix(std::string_view prefix) const;

  // The same failure (which must not be success) carrying `detail`: the data its message is made
  // of (the step that failed, what is wrong with a file, the kind of a transport failure), kept for
  // an edge that forms a text of its own from it. A status carries at most one detail; this one
  // replaces any other. Any copyable type will do; a type of the failure's own names what it is.
  template <class Detail>
  Status WithDetail(Detail detail) const {
    assert(!ok());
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
  Kind kind_ = Kind::kOk;
  std::string message_;
  std::any detail_;
};

}  // namespace tarv

#endif  // TARV_PLATFORM_STATUS_STATUS_H_
