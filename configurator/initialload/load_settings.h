#ifndef TARV_CONFIGURATOR_INITIALLOAD_LOAD_SETTINGS_H_
#define TARV_CONFIGURATOR_INITIALLOAD_LOAD_SETTINGS_H_

#include <string>
#include <string_view>

#include "platform/status/result.h"
#include "service/platform/preferences.h"

namespace tarv::configurator::initialload {

// The settings of one run, read once when it starts.
struct LoadSettings {
  std::string url;      // UrlWebservice with "api/api.php" appended when missing
  std::string key;      // Key: the access key of every request
  std::string opc_cli;  // OpcClientes, "T" when empty: "O" sends every active customer
  int num_reg = 0;      // Num_Reg: rows per block of customers, articles and kits
};

// Reads the run's settings as stored (nothing trimmed). When one is missing it
// is refused (kRefused), and its message is the line that says which: the run
// must not go on.
// A Num_Reg of 0 or one that is not a whole number is missing; a negative one
// is accepted. Throws what `preferences` throws.
Result<LoadSettings> ReadLoadSettings(service::Preferences& preferences);

// `num_reg` as a 32-bit integer: an optional sign and decimal digits; any
// other text, and a number out of range, counts as 0.
int BlockSizeOf(std::string_view num_reg);

}  // namespace tarv::configurator::initialload

#endif  // TARV_CONFIGURATOR_INITIALLOAD_LOAD_SETTINGS_H_
