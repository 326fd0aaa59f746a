// Reading the product's settings rows.
#ifndef TARV_SERVICE_PLATFORM_PREFERENCES_H_
#define TARV_SERVICE_PLATFORM_PREFERENCES_H_

#include <string>
#include <string_view>

namespace tarv::service {

// The settings rows of QXTARV_CONFIG, read by name. The service database implements it; tests may
// stand in for it.
class Preferences {
 public:
  virtual ~Preferences() = default;

  // The VALOR of the row named `nombre`, untrimmed; empty when there is no such row. Throws the
  // database's Failure (fb::Error) when it cannot be read.
  virtual std::string GetPrefer(std::string_view nombre) = 0;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_PLATFORM_PREFERENCES_H_
