/*
 * Checks whether a URL begins with the https scheme, ignoring letter case.
 */
#include "platform/https/https_address.h"

namespace tarv::https {

bool IsHttpsAddress(std::string_view url) {
  static constexpr std::string_view kScheme = "https://";
  if (url.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    const char c = url[i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != kScheme[i]) return false;
  }
  return true;
}

}  // namespace tarv::https
