#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "configurator/reports/printer_list.h"
#include "platform/desktop/message_boxes.h"
#include "platform/registry/registry.h"

namespace tarv::reports {

// What the printer chooser shows once it has been filled.
struct PrinterChoice {
  std::vector<std::string> printers;  // the installed printers, in the print system's order
  int selected = -1;                  // index of the stored printer in `printers`; -1 for none
  std::string prompt;                 // the list's text while nothing is selected
};

// The printer chooser's behaviour (the window TfmImpresoras shows it): the installed printers and
// the printer stored as the value "Impresora" of the machine key "\SOFTWARE\Velmorant".
class PrinterChooser {
 public:
  // Keeps references to its arguments, which must outlive it.
  PrinterChooser(const PrinterList& printers, registry::Registry& registry,
                 desktop::MessageBoxes& boxes);

  // FormShow: reads the installed printers and the stored printer. A stored printer that is not
  // installed leaves no selection; when the value cannot be read, the prompt is
  // "Seleccione una impresora".
  PrinterChoice FormShow();

  // btnAceptarClick with `text`, the list's text. Stores it as the printer when it names a printer
  // that FormShow listed and returns true: the window closes. Otherwise shows
  // "Seleccione una impresora válida." and returns false. A failed write shows the registry's
  // failure text as an error and returns false, so the window stays.
  bool Aceptar(std::string_view text);

 private:
  const PrinterList& printer_list_;
  registry::Registry& registry_;
  desktop::MessageBoxes& boxes_;
  std::vector<std::string> printers_;  // as FormShow listed them
};

}  // namespace tarv::reports
