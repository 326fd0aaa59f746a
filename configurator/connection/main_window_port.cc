/*
 * Builds the status-bar texts for an opened company: a connection caption, the upper-cased user
 * and the database name.
 */
#include "configurator/connection/main_window_port.h"

#include "platform/firebird/ascii_case.h"

namespace tarv::connection {

StatusBarTexts StatusBarTextsFor(const OpenedCompany& company) {
  return {"Conectado a << " + company.company + " >>", fb::AsciiUpper(company.user),
          company.database_name};
}

}  // namespace tarv::connection
