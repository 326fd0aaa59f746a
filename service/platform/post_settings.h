// The settings a post reads, held as read.
#ifndef TARV_SERVICE_PLATFORM_POST_SETTINGS_H_
#define TARV_SERVICE_PLATFORM_POST_SETTINGS_H_

#include <string>
#include <string_view>
#include <utility>

#include "service/platform/preferences.h"

namespace tarv::service {

// The two settings rows a post reads, "UrlWebservice" and "Key", as read beforehand.
class PostSettings : public Preferences {
 public:
  PostSettings() = default;
  PostSettings(std::string url, std::string key) : url_(std::move(url)), key_(std::move(key)) {}

  // The value read for "UrlWebservice" or "Key"; throws std::logic_error for any other name.
  std::string GetPrefer(std::string_view nombre) override;

 private:
  std::string url_;
  std::string key_;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_PLATFORM_POST_SETTINGS_H_
