#include "configurator/reports/printer_chooser.h"

#include <algorithm>

#include "platform/registry/registry_error.h"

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
  try {
    const std::string stored =
        registry_.GetRegistryData(registry::RootKey::kLocalMachine, kPrinterKey, kPrinterValue)
            .ToText();
    const auto found = std::find(printers_.begin(), printers_.end(), stored);
    if (found != printers_.end()) choice.selected = static_cast<int>(found - printers_.begin());
  } catch (const registry::RegistryError&) {
    choice.prompt = "Seleccione una impresora";
  }
  return choice;
}

bool PrinterChooser::Aceptar(std::string_view text) {
  if (std::find(printers_.begin(), printers_.end(), text) == printers_.end()) {
    boxes_.Information("Seleccione una impresora válida.");
    return false;
  }
  try {
    registry_.SetRegistryData(registry::RootKey::kLocalMachine, kPrinterKey, kPrinterValue,
                              registry::RegDataType::kString, std::string(text));
  } catch (const registry::RegistryError& failure) {
    boxes_.Error(failure.what());
    return false;
  }
  return true;
}

}  // namespace tarv::reports
