#pragma once

#include <string>
#include <vector>

namespace tarv::reports {

// The printers installed on this machine, so that tests can stand in for the print system.
class PrinterList {
 public:
  virtual ~PrinterList() = default;

  // The installed printers' names (UTF-8) as the print system lists them; empty when there is none.
  virtual std::vector<std::string> Names() const = 0;
};

}  // namespace tarv::reports
