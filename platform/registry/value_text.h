#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarv::registry {

// The kinds of value the registry file stores.
enum class ValueType {
  kString,        // REG_SZ: "text", or hex(1): when the text holds a line break or a zero byte
  kExpandString,  // REG_EXPAND_SZ: hex(2):
  kDword,         // REG_DWORD: dword:0000002a (also hex(4):)
  kBinary,        // REG_BINARY: hex:
  kOther,         // any other type, or data that cannot be read
};

// A value as stored.
struct StoredValue {
  ValueType type = ValueType::kOther;
  std::string content;      // the text (UTF-8) of the string kinds; the raw bytes of kBinary
  std::uint32_t dword = 0;  // kDword

  bool operator==(const StoredValue&) const = default;
};

// One value line of the text format of registry exports: its name ("" for the default value,
// written "@") and the data text after "=", continuation lines already joined.
struct ValueLine {
  std::string name;
  std::string_view data;
};

// Reads the name of a value line ("Name"=... or @=...); nullopt when `line` is not one.
std::optional<ValueLine> ParseValueLine(std::string_view line);

// Reads the data text of a value line. Text in a form or of a type this layer does not read gives
// kOther. Strings kept as hex(1): / hex(2): are UTF-16LE and end at their first zero character.
StoredValue ParseValueData(std::string_view data);

// The line that stores `value` under `name`, without a line end. Throws std::invalid_argument for
// kOther, and for a name with a line break or a zero byte (it would break the file's structure).
std::string FormatValueLine(std::string_view name, const StoredValue& value);

// True when `name` can be written as a value name: it holds no line break and no zero byte.
bool IsWritableValueName(std::string_view name);

}  // namespace tarv::registry
