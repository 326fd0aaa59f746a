#pragma once

#include <stdexcept>
#include <string>

namespace tarv::registry {

// Every failure of the registry layer. The message is Spanish text for the person at the window: it
// names the key, the value and the reason, never a value's data.
class RegistryError : public std::runtime_error {
 public:
  explicit RegistryError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tarv::registry
