// The address every platform request goes to.
#ifndef TARV_SERVICE_PLATFORM_PLATFORM_ADDRESS_H_
#define TARV_SERVICE_PLATFORM_PLATFORM_ADDRESS_H_

#include <string>
#include <string_view>

namespace tarv::service {

// The settings value `UrlWebservice` with "api/api.php" appended unless the value already contains
// that text anywhere (case-sensitive). Nothing else is changed: "https://h/" gives
// "https://h/api/api.php", "https://h" gives "https://hapi/api.php", and an empty value gives
// "api/api.php".
std::string PlatformAddress(std::string_view url_webservice);

}  // namespace tarv::service

#endif  // TARV_SERVICE_PLATFORM_PLATFORM_ADDRESS_H_
