/*
 * Serves a post's two settings from values read beforehand; asking for any other name is a
 * programming error.
 */
#include "service/platform/post_settings.h"

#include <stdexcept>

namespace tarv::service {

std::string PostSettings::GetPrefer(std::string_view nombre) {
  if (nombre == "UrlWebservice") return url_;
  if (nombre == "Key") return key_;
  throw std::logic_error("A post reads no setting " + std::string(nombre));
}

}  // namespace tarv::service
