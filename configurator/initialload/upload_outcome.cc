/*
 * Builds the clauses that report a failed upload and joins them into a run's closing line. An
 * outcome with an empty row name reads as a one-request catalogue, and any other as a block
 * upload.
 */
#include "configurator/initialload/upload_outcome.h"

namespace tarv::configurator::initialload {
namespace {

// "1 artículo", "7 artículos".
std::string Count(long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string CatalogueClause(const UploadOutcome& outcome) {
  const std::string catalogue = "el catálogo de " + std::string(outcome.catalogue);
  // A stopped small catalogue reads "el catálogo de monedas no se envió"; one that was not stopped
  // failed only because it was not accepted.
  return outcome.stopped ? catalogue + " no se envió" : "Sorvel no aceptó " + catalogue;
}

std::string BlocksClause(const UploadOutcome& outcome) {
  const std::string catalogue(outcome.catalogue);
  std::string clause;
  if (outcome.not_accepted > 0) {
    clause = "Sorvel no aceptó " + std::to_string(outcome.not_accepted) + " de " +
             Count(outcome.blocks, "bloque", "bloques") + " de " + catalogue;
  }
  if (outcome.stopped) {
    if (!clause.empty()) clause += "; ";
    clause += "el envío de " + catalogue + " se detuvo ";
    // Without stopped_at, the clause ends "se detuvo por un error".
    clause += outcome.stopped_at
                  ? "en el " + std::string(outcome.row) + " " + std::to_string(*outcome.stopped_at)
                  : std::string("por un error");
    if (outcome.rows_left > 0) {
      // Rows left take the row name for one and the catalogue name for several: "1 artículo", "7
      // artículos".
      clause +=
          " y quedaron " + Count(outcome.rows_left, outcome.row, outcome.catalogue) + " sin enviar";
    }
  }
  return clause;
}

}  // namespace

std::string FailureClause(const UploadOutcome& outcome) {
  if (!outcome.Failed()) return {};
  return outcome.row.empty() ? CatalogueClause(outcome) : BlocksClause(outcome);
}

std::string RunClosingLine(const std::vector<UploadOutcome>& outcomes) {
  std::string clauses;
  for (const UploadOutcome& outcome : outcomes) {
    const std::string clause = FailureClause(outcome);
    if (clause.empty()) continue;
    if (!clauses.empty()) clauses += "; ";
    clauses += clause;
  }
  return clauses.empty() ? std::string() : "La carga inicial terminó con errores: " + clauses + ".";
}

}  // namespace tarv::configurator::initialload
