#include "platform/https/https_address.h"

#include <gtest/gtest.h>

namespace tarv::https {
namespace {

TEST(HttpsAddressTest, OnlyTheHttpsSchemeCounts) {
  const struct {
    const char* url;
    bool https;
  } cases[] = {
      {"https://sorvel.example/api/api.php", true},
      {"HTTPS://sorvel.example/", true},
      {"Https://127.0.0.1:8443/", true},
      {"http://sorvel.example/api/api.php", false},
      {"ftp://sorvel.example/", false},
      {"sorvel.example/api/api.php", false},
      {"api/api.php", false},
      {" https://sorvel.example/", false},
      {"https:/sorvel.example/", false},
      {"https:", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsHttpsAddress(c.url), c.https) << c.url;
}

}  // namespace
}  // namespace tarv::https
