#pragma once

#include "configurator/reports/printer_list.h"

namespace tarv::reports {

// PrinterList through Qt's print support (CUPS on this system). A QGuiApplication must exist.
class QtPrinterList : public PrinterList {
 public:
  std::vector<std::string> Names() const override;
};

}  // namespace tarv::reports
