#ifndef TARV_CONFIGURATOR_INITIALLOAD_CATALOGUE_UPLOAD_H_
#define TARV_CONFIGURATOR_INITIALLOAD_CATALOGUE_UPLOAD_H_

#include <string_view>

#include "configurator/initialload/load_session.h"
#include "configurator/initialload/upload_outcome.h"
#include "platform/firebird/statement.h"
#include "platform/xml/document.h"

namespace tarv::configurator::initialload {

// Everything in which the uploads of the small catalogues differ.
struct CatalogueMember {
  std::string_view upload;     // the upload's name as the progress shows it
  std::string_view catalogue;  // as the run's closing line names it
  std::string_view sql;        // every row of the catalogue
  std::string_view empty_document;
  // Adds one item per row of `rows` (open) to `doc`, counting them in `count`.
  void (*fill)(fb::Statement& rows, xml::Document& doc, int& count) = nullptr;

  // Log texts: accepted (then "\r", "Total de enviados:" and the count);
  // rejected (200 without "OK") and not delivered (then status, ", " and reply).
  std::string_view accepted;
  std::string_view rejected;
  std::string_view not_delivered;
  // A failure of the filler: logged as `filler_error_logged` + its error, which
  // is `filler_prefix` + the message, or `filler_lost` when the connection
  // dropped (a failure of kind kConnectionLost).
  std::string_view filler_error_logged;
  std::string_view filler_prefix;
  std::string_view filler_lost;
  // Any other failure: `general` + "\n" + the message, or `general_lost` in
  // place of the message when the connection dropped (to the database or to the
  // platform: a failure of kind kConnectionLost).
  std::string_view general;
  std::string_view general_lost;
};

// Sends the whole catalogue of `member` in one request with method
// "CargaInicial" and logs the outcome. Catches its own failures: a failed
// upload leaves the run to go on with the next. Returns how it ended.
UploadOutcome BuscarCatalogo(const CatalogueMember& member, LoadSession& session);

}  // namespace tarv::configurator::initialload

#endif  // TARV_CONFIGURATOR_INITIALLOAD_CATALOGUE_UPLOAD_H_
