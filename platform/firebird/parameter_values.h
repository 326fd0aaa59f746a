#pragma once

#include <firebird/Interface.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/firebird/date_time.h"

namespace tarv::fb {

class Transaction;

struct NullValue {};
struct TextValue {
  std::string utf8;
};
struct BinaryValue {
  std::string bytes;
};
using ParameterValue = std::variant<NullValue, TextValue, BinaryValue, std::int64_t, double, bool,
                                    Date, Time, Timestamp>;

// An input message ready for the client library: its layout and its data.
struct InputMessage {
  InputMessage() = default;
  ~InputMessage();
  InputMessage(const InputMessage&) = delete;
  InputMessage& operator=(const InputMessage&) = delete;

  Firebird::IMessageMetadata* metadata = nullptr;
  std::vector<unsigned char> buffer;
};

// The values of a statement's named parameters, and the message that carries them to the server.
class ParameterValues {
 public:
  // `names`: the parameter name of each position, as RewriteNamedParameters() found them.
  explicit ParameterValues(std::vector<std::string> names);

  // Gives every position named `name` (any letter case) this value. Throws Error for an unknown
  // name.
  void Set(std::string_view name, ParameterValue value);

  size_t PositionCount() const { return names_.size(); }

  // Lays the values out over the server's description of the parameters (`declared`): each position
  // takes the type of its value, so the server converts it to the declared one; BLOB parameters are
  // written into `transaction` first. Throws Error when a parameter has no value.
  void Build(Firebird::IMessageMetadata* declared, Transaction& transaction,
             InputMessage& message) const;

 private:
  std::vector<std::string> names_;                     // per position, upper-cased
  std::vector<std::optional<ParameterValue>> values_;  // per position
};

}  // namespace tarv::fb
