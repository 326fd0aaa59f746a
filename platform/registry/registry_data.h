#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/status/result.h"

namespace tarv::registry {

// A value read from or written to the registry, as a text or as a whole number (Delphi's Variant in
// the registry functions). Either kind converts to the other where it can.
class RegistryData {
 public:
  RegistryData(std::string text) : data_(std::move(text)) {}    // NOLINT: converts like a Variant
  RegistryData(const char* text) : data_(std::string(text)) {}  // NOLINT
  RegistryData(std::int32_t number) : data_(number) {}          // NOLINT

  bool IsText() const { return std::holds_alternative<std::string>(data_); }

  // The text; a number as its decimal digits ("-1").
  std::string ToText() const;

  // The number; a text holding a whole decimal number that fits (e.g. "1", "-3") as that number.
  // Any other text is refused (kRefused), with a message that says so in Spanish.
  Result<std::int32_t> ToInteger() const;

  bool operator==(const RegistryData&) const = default;

 private:
  std::variant<std::string, std::int32_t> data_;
};

}  // namespace tarv::registry
