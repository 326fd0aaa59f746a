#pragma once

#include <firebird/Interface.h>

#include "platform/firebird/error.h"
#include "platform/firebird/text_codec.h"

namespace tarv::fb {

// The process's entry to the client library.
Firebird::IMaster* Master();

// The status of one or more client calls. Check() turns a failure into Error.
class CallStatus {
 public:
  CallStatus();
  ~CallStatus();

  CallStatus(const CallStatus&) = delete;
  CallStatus& operator=(const CallStatus&) = delete;

  // Pass to the client library's calls.
  Firebird::CheckStatusWrapper* operator&() { return &wrapper_; }

  bool Failed() const;

  // Throws Error (the whole message, converted from the connection's text with `codec`, and every
  // error code) when the last call failed; then clears the status.
  void Check(const TextCodec& codec = TextCodec());

 private:
  Firebird::IStatus* status_;
  Firebird::CheckStatusWrapper wrapper_;
};

}  // namespace tarv::fb
