/*
 * Lists the printer names Qt's print support reports, converting each to a UTF-8 std::string, in
 * Qt's order.
 */
#include "configurator/reports/qt_printer_list.h"

#include <QPrinterInfo>
#include <QStringList>

namespace tarv::reports {

std::vector<std::string> QtPrinterList::Names() const {
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames())
    names.push_back(name.toStdString());
  return names;
}

}  // namespace tarv::reports
