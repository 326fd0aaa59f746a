/*
 * Implements the checked parts of Status. The constructor and WithDetail refuse success through
 * ProgrammingError, which writes one line to standard error and aborts. WithPrefix copies a
 * failure with a longer message, and KindName spells each kind's enumerator.
 */
#include "platform/status/status.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tarv {

Status::Status(Kind kind, std::string_view message) : kind_(kind), message_(message) {
  // A kOk status made here aborts even with an empty message, so success comes only from the
  // default constructor.
  if (kind == Kind::kOk) ProgrammingError("a Status of kind kOk made with a message");
}

Status Status::WithPrefix(std::string_view prefix) const {
  if (ok()) return *this;
  Status prefixed = *this;
  // The copy keeps the kind and the detail, and only the message grows: the prefix "Reading: "
  // before "no table" gives "Reading: no table".
  prefixed.message_ = std::string(prefix) + message_;
  return prefixed;
}

void Status::RequireFailureForDetail() const {
  if (ok()) ProgrammingError("a detail given to a successful Status");
}

std::string_view KindName(Status::Kind kind) {
  switch (kind) {
    case Status::Kind::kOk:
      return "kOk";
    case Status::Kind::kFailed:
      return "kFailed";
    case Status::Kind::kBusy:
      return "kBusy";
    case Status::Kind::kMissingTable:
      return "kMissingTable";
    case Status::Kind::kConnectionLost:
      return "kConnectionLost";
    case Status::Kind::kWrongDocument:
      return "kWrongDocument";
    case Status::Kind::kAlreadyExists:
      return "kAlreadyExists";
    case Status::Kind::kRefused:
      return "kRefused";
    case Status::Kind::kStopping:
      return "kStopping";
  }
  return "unknown kind";
}

void ProgrammingError(std::string_view what, const Status& status) {
  std::string line = "Programming error: " + std::string(what);
  if (!status.ok()) {
    line += " (" + std::string(KindName(status.kind())) + ": " + status.message() + ")";
  }
  line += "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace tarv
