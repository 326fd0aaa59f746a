/*
 * Appends the script path only when that text appears nowhere in the value, so a value that
 * already holds it, even mid-path, passes through as it is.
 */
#include "service/platform/platform_address.h"

namespace tarv::service {

std::string PlatformAddress(std::string_view url_webservice) {
  static constexpr std::string_view kScript = "api/api.php";
  std::string address(url_webservice);
  if (address.find(kScript) == std::string::npos) address += kScript;
  return address;
}

}  // namespace tarv::service
