/*
 * Builds the default client settings, adding an extra trusted-root file when TARV_CA_FILE is set.
 */
#include "platform/https/client_settings.h"

#include <cstdlib>

namespace tarv::https {

ClientSettings ClientSettings::FromEnvironment() {
  ClientSettings settings;
  // A variable that is set but empty leaves the path empty, which means no extra roots.
  if (const char* extra = std::getenv("TARV_CA_FILE")) settings.extra_ca_file = extra;
  return settings;
}

}  // namespace tarv::https
