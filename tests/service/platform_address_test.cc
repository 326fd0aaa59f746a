/*
 * Checks that PlatformAddress appends the fixed path api/api.php to a configured address unless
 * the address already contains that path.
 */
#include "service/platform/platform_address.h"

#include <gtest/gtest.h>

#include <string>

namespace tarv::service {
namespace {

TEST(PlatformAddressTest, AppendsTheScriptUnlessContained) {
  struct Case {
    std::string url;
    std::string expected;
  };
  const Case cases[] = {
      {"https://h/", "https://h/api/api.php"},
      {"https://h/api/api.php", "https://h/api/api.php"},
      {"https://h/api/api.php?x=1", "https://h/api/api.php?x=1"},
      {"https://h/v2/api/api.php/", "https://h/v2/api/api.php/"},
      {"https://h/API/API.PHP", "https://h/API/API.PHPapi/api.php"},
      {"https://h", "https://hapi/api.php"},
      {"", "api/api.php"},
  };
  for (const auto& c : cases) EXPECT_EQ(PlatformAddress(c.url), c.expected) << c.url;
}

}  // namespace
}  // namespace tarv::service
