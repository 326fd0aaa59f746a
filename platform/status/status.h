#ifndef TARV_PLATFORM_STATUS_STATUS_H_
#define TARV_PLATFORM_STATUS_STATUS_H_

#include <string>
#include <string_view>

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
    // Refused because the server stops: the work was left before it was made permanent, and
    // nothing of it was written; the same work may be sent again once the server runs.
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
  static Status Stopping(std::string_view message) { return Status(Kind::kStopping, message); }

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
  bool IsStopping() const { return kind_ == Kind::kStopping; }

  // The same failure with `prefix` before its message; success stays success.
  Status WithPrefix(std::string_view prefix) const;

 private:
  Kind kind_ = Kind::kOk;
  std::string message_;
};

}  // namespace tarv

#endif  // TARV_PLATFORM_STATUS_STATUS_H_
