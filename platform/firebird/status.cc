#include "platform/firebird/status.h"

#include <ibase.h>

#include <string>
#include <vector>

namespace tarv::fb {
namespace {

// The gds codes of a status vector: each isc_arg_gds entry's value.
std::vector<std::int64_t> CodesOf(const intptr_t* vector) {
  std::vector<std::int64_t> codes;
  for (size_t i = 0; vector[i] != isc_arg_end;) {
    if (vector[i] == isc_arg_gds) codes.push_back(vector[i + 1]);
    // A counted string takes two values (length, pointer); every other argument one.
    i += vector[i] == isc_arg_cstring ? 3 : 2;
  }
  return codes;
}

// The first text argument of the first error that reports a broken unique index or key: the index's
// or constraint's name; "" when there is none.
std::string UniqueIndexOf(const intptr_t* vector) {
  bool in_unique_error = false;
  for (size_t i = 0; vector[i] != isc_arg_end;) {
    const intptr_t kind = vector[i];
    if (kind == isc_arg_gds) {
      in_unique_error = vector[i + 1] == error_code::kDuplicateInIndex ||
                        vector[i + 1] == error_code::kUniqueKeyViolation;
    } else if (in_unique_error && kind == isc_arg_string) {
      return reinterpret_cast<const char*>(vector[i + 1]);
    } else if (in_unique_error && kind == isc_arg_cstring) {
      return std::string(reinterpret_cast<const char*>(vector[i + 2]),
                         static_cast<size_t>(vector[i + 1]));
    }
    i += kind == isc_arg_cstring ? 3 : 2;
  }
  return {};
}

// Every line of the status vector as the client library words it, each after the first marked with
// "-" on a line of its own, the way Firebird's own tools print a status.
std::string MessageOf(const intptr_t* vector) {
  std::string message;
  const ISC_STATUS* cursor = vector;
  char line[1024];
  while (fb_interpret(line, sizeof line, &cursor) > 0) {
    if (!message.empty()) message += "\n-";
    message += line;
  }
  return message;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The client library keeps a few allocations for the whole process and never frees them (big
// numbers of its SRP login, iconv converters, the ICU tables of the embedded engine). The leak
// checker is told so; every other allocation made through the library is still checked.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:mp_init\nleak:__gconv_open\nleak:__gconv_lookup_cache\nleak:libicuuc.so\n";
}
#endif

Firebird::IMaster* Master() {
  static Firebird::IMaster* const master = Firebird::fb_get_master_interface();
  return master;
}

CallStatus::CallStatus() : status_(Master()->getStatus()), wrapper_(status_) {}

CallStatus::~CallStatus() { status_->dispose(); }

bool CallStatus::Failed() const {
  return (wrapper_.getState() & Firebird::IStatus::STATE_ERRORS) != 0;
}

void CallStatus::Check(const TextCodec& codec) {
  if (!Failed()) return;
  const intptr_t* vector = wrapper_.getErrors();
  Error error(codec.FromDatabase(MessageOf(vector)), CodesOf(vector), UniqueIndexOf(vector));
  wrapper_.init();
  throw error;
}

}  // namespace tarv::fb
