/*
 * Matches the installed printers against the printer stored in the machine-wide registry value.
 * FormShow caches the list it returns. Aceptar accepts only a text found in that cached list and
 * then writes it back. FormShow must therefore run first; until it does, every text is refused.
 */
#include "configurator/reports/printer_chooser.h"

#include <algorithm>

namespace tarv::reports {
namespace {

constexpr std::string_view kPrinterKey = "\\SOFTWARE\\Velmorant";
constexpr std::string_view kPrinterValue = "Impresora";

}  // namespace

PrinterChooser::PrinterChooser(const PrinterList& printers, registry::Registry& registry,
                               desktop::MessageBoxes& boxes)
    : printer_list_(printers), registry_(registry), boxes_(boxes) {}

PrinterChoice PrinterChooser::FormShow() {
  printers_ = printer_list_.Names();
  PrinterChoice choice{printers_, -1, {}};
  const Result<registry::RegistryData> stored =
      registry_.GetRegistryData(registry::RootKey::kLocalMachine, kPrinterKey, kPrinterValue);
  if (!stored.ok()) {
    choice.prompt = "Seleccione una impresora";
    return choice;
  }
  // The comparison is exact and case-sensitive, so a stored "hp" does not select an installed
  // "HP". That case leaves selected at -1 with an empty prompt.
  const auto found = std::find(printers_.begin(), printers_.end(), stored->ToText());
  if (found != printers_.end()) choice.selected = static_cast<int>(found - printers_.begin());
  return choice;
}

bool PrinterChooser::Aceptar(std::string_view text) {
  if (std::find(printers_.begin(), printers_.end(), text) == printers_.end()) {
    boxes_.Information("Seleccione una impresora válida.");
    return false;
  }
  const Status stored =
      registry_.SetRegistryData(registry::RootKey::kLocalMachine, kPrinterKey, kPrinterValue,
                                registry::RegDataType::kString, std::string(text));
  if (!stored.ok()) boxes_.Error(stored.message());
  return stored.ok();
}

}  // namespace tarv::reports
