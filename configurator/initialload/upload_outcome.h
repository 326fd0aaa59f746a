#ifndef TARV_CONFIGURATOR_INITIALLOAD_UPLOAD_OUTCOME_H_
#define TARV_CONFIGURATOR_INITIALLOAD_UPLOAD_OUTCOME_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarv::configurator::initialload {

// How one upload of a run ended, as far as the run's closing line tells it. An upload that a stop
// request ended is no failure: it goes on with the next run.
struct UploadOutcome {
  // The catalogue, as a line names it, which also names several of its rows: "monedas", "clientes",
  // "artículos kits".
  std::string_view catalogue = {};
  // How a block upload names one of its rows ("cliente", "artículo kit"); empty for a small
  // catalogue, which goes out in one request.
  std::string_view row = {};
  long blocks = 0;  // requests posted
  long not_accepted =
      0;  // of those, the ones the platform did not accept (refused, or another status)
  bool stopped = false;  // the upload ended before its last row: nothing after that point went out
  std::optional<int> stopped_at =
      {};              // the row whose document could not be built, when that stopped it
  long rows_left = 0;  // block uploads: the rows that did not go out because it stopped

  // True when anything of the catalogue did not reach the platform.
  bool Failed() const { return not_accepted > 0 || stopped; }
};

// What went wrong in `outcome`, as a clause of a closing line ("Sorvel no aceptó 2 de 5 bloques de
// clientes"; "el envío de artículos se detuvo en el artículo 5 y quedaron 7 artículos sin enviar";
// "el catálogo de monedas no se envió"); empty when nothing did.
std::string FailureClause(const UploadOutcome& outcome);

// The line that ends a run in which an upload failed: "La carga inicial terminó con errores: " and
// the clause of every failed upload, in the run's order, joined by "; ", with a full stop. Empty
// when every upload reached the platform whole.
std::string RunClosingLine(const std::vector<UploadOutcome>& outcomes);

}  // namespace tarv::configurator::initialload

#endif  // TARV_CONFIGURATOR_INITIALLOAD_UPLOAD_OUTCOME_H_
