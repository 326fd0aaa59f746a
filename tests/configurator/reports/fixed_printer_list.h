#pragma once

#include <string>
#include <utility>
#include <vector>

#include "configurator/reports/printer_list.h"

namespace tarv::reports {

// The printers of a machine that tests make up.
class FixedPrinterList : public PrinterList {
 public:
  explicit FixedPrinterList(std::vector<std::string> names) : names_(std::move(names)) {}
  std::vector<std::string> Names() const override { return names_; }

 private:
  std::vector<std::string> names_;
};

}  // namespace tarv::reports
