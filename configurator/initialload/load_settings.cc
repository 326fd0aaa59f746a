/*
 * Turns the stored preference texts into a run's settings and refuses the run when the url, the
 * key or a usable block size is missing. BlockSizeOf maps any bad Num_Reg text to 0, and
 * ReadLoadSettings treats that 0 as missing.
 */
#include "configurator/initialload/load_settings.h"

#include <charconv>

#include "service/platform/platform_address.h"

namespace tarv::configurator::initialload {

int BlockSizeOf(std::string_view num_reg) {
  // std::from_chars rejects a leading '+', so one is dropped here: "+25" gives 25. In "+-5" the
  // plus is kept, and parsing fails with 0.
  if (num_reg.size() > 1 && num_reg[0] == '+' && num_reg[1] != '-') num_reg.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(num_reg.data(), num_reg.data() + num_reg.size(), value);
  // Trailing text such as "12a" stops end before 'a', and a value beyond int range sets
  // result_out_of_range: both give 0.
  if (error != std::errc() || end != num_reg.data() + num_reg.size()) return 0;
  return value;
}

Result<LoadSettings> ReadLoadSettings(service::Preferences& preferences) {
  LoadSettings settings;
  std::string opc_cli = preferences.GetPrefer("OpcClientes");
  settings.opc_cli = opc_cli.empty() ? std::string("T") : std::move(opc_cli);

  const std::string url = preferences.GetPrefer("UrlWebservice");
  if (url.empty())
    return Status::Refused("En el configurador, NO se ha indicado la url del servicio de Sorvel.");
  settings.url = service::PlatformAddress(url);

  settings.key = preferences.GetPrefer("Key");
  if (settings.key.empty())
    return Status::Refused("En el configurador, NO se ha indicado el key del servicio de Sorvel.");

  settings.num_reg = BlockSizeOf(preferences.GetPrefer("Num_Reg"));
  if (settings.num_reg == 0) {
    return Status::Refused(
        "En el configurador, NO se ha indicado número de registros a enviar en carga inicial.");
  }
  return settings;
}

}  // namespace tarv::configurator::initialload
