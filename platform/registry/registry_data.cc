/*
 * Converts the variant's text or number to the other form on request.
 */
#include "platform/registry/registry_data.h"

#include <charconv>

namespace tarv::registry {

std::string RegistryData::ToText() const {
  if (const auto* text = std::get_if<std::string>(&data_)) return *text;
  return std::to_string(std::get<std::int32_t>(data_));
}

Result<std::int32_t> RegistryData::ToInteger() const {
  const auto* text = std::get_if<std::string>(&data_);
  if (text == nullptr) return std::get<std::int32_t>(data_);
  std::int32_t number = 0;
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, number);
  // from_chars takes no leading '+' or blanks and reports out-of-range values as an error. The
  // stop check refuses trailing characters, so "12a" fails. Empty text is tested explicitly.
  if (text->empty() || error != std::errc() || stop != end) {
    return Status::Refused("El dato \"" + *text + "\" del registro no es un número entero.");
  }
  return number;
}

}  // namespace tarv::registry
