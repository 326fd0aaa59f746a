// REST_GET_PEDIDOS: status of the documents the REST server created.
#include <optional>
#include <string>
#include <tuple>

#include "platform/firebird/statement.h"
#include "restserver/call/text_rules.h"
#include "restserver/queries/query_methods.h"
#include "restserver/queries/reply_text.h"
#include "restserver/writers/value_formats.h"

namespace tarv::rest::queries {
namespace {

// The single empty Pedido answered when no document matches, which keeps the reply's element
// layout.
constexpr char kNoDocument[] =
    "<Pedido><Folio></Folio><Estatus></Estatus><Folio_Fac></Folio_Fac><Fecha_Fac></Fecha_Fac>"
    "</Pedido>\r";

// The word of a document status; empty for a status without one.
std::string StatusWord(std::string_view estatus) {
  // A status other than P, S or C gives an empty Estatus element rather than failing the call.
  if (estatus == "P") return "Pendiente";
  if (estatus == "S") return "Surtido";
  if (estatus == "C") return "Cancelado";
  return {};
}

// The message of the first failing check of a date range, later checks replacing earlier ones;
// empty when the range may be read.
std::string RangeError(const std::string& fecha_inicio, const std::string& fecha_final,
                       const std::string& estatus) {
  std::string error;
  // The start-date check runs second, so when both dates are empty its message is the one
  // returned; either empty date stops the remaining checks.
  if (fecha_final.empty()) error = "La fecha final es incorrecta.";
  if (fecha_inicio.empty()) error = "La fecha inicial es incorrecta.";
  if (!error.empty()) return error;
  // The length and value checks do not return early, and a later failing check overwrites the
  // message: "PP" reports the allowed values, and a bad date format overrides both.
  if (estatus.size() > 1) error = "El estatus excede el tamaño máximo.";
  if (estatus != "P" && estatus != "C" && estatus != "S" && estatus != "T") {
    error = "Estatus incorrecto, valores permitidos P, C, S, T.";
  }
  const std::optional<fb::Date> start = ParseDate(fecha_inicio);
  const std::optional<fb::Date> end = ParseDate(fecha_final);
  if (!start || !end) {
    error = "El formato de la fecha es incorrecto. Formato permitido: dd/mm/yyyy";
  } else if (std::tie(start->year, start->month, start->day) >
             std::tie(end->year, end->month, end->day)) {
    error = "La fecha inicial no puede ser mayor a la fecha final.";
  }
  return error;
}

}  // namespace

std::string updateREST_GET_PEDIDOS(QueryCall& call) {
  fb::Transaction& transaction = call.transaction();
  const std::string folio = TrimValue(call.args().Text("FOLIO"));
  std::optional<fb::Statement> documents;  // the one-folio or the date-range selection
  // A non-empty FOLIO wins: the date range and the status are then ignored and never checked.
  if (!folio.empty()) {
    documents.emplace(transaction,
                      "SELECT A.DOCTO_VE_ID, A.FOLIO, A.ESTATUS \n"
                      "FROM DOCTOS_VE A \n"
                      "INNER JOIN QXTARV_PEDIDOS B ON (A.FOLIO = B.FOLIO_MICROSIP) \n"
                      "WHERE UPPER(A.FOLIO) = UPPER(:FOLIO) ");
    // Both sides are upper-cased in SQL, so the folio matches whatever its letter case; only
    // documents whose folio appears in QXTARV_PEDIDOS are returned.
    documents->SetText("FOLIO", folio);
  } else {
    const std::string fecha_inicio = TrimValue(call.args().Text("FECHA_INICIO"));
    const std::string fecha_final = TrimValue(call.args().Text("FECHA_FINAL"));
    const std::string estatus = TrimValue(call.args().Text("Estatus"));
    const std::string error = RangeError(fecha_inicio, fecha_final, estatus);
    if (!error.empty()) {
      call.LogError(error);
      return error;
    }
    documents.emplace(transaction,
                      "SELECT A.DOCTO_VE_ID, A.FOLIO, A.ESTATUS \n"
                      "FROM DOCTOS_VE A \n"
                      "INNER JOIN QXTARV_PEDIDOS B ON (A.FOLIO = B.FOLIO_MICROSIP) \n"
                      "WHERE A.FECHA BETWEEN :V_FECHA_INICIAL AND :V_FECHA_FINAL \n"
                      "AND A.ESTATUS LIKE :ESTATUS ");
    // These dereferences rely on RangeError having already parsed both dates successfully.
    documents->SetDate("V_FECHA_INICIAL", *ParseDate(fecha_inicio));
    documents->SetDate("V_FECHA_FINAL", *ParseDate(fecha_final));
    // T becomes the LIKE wildcard %, which matches every status; P, C or S match exactly.
    documents->SetText("ESTATUS", estatus == "T" ? "%" : estatus);
  }

  fb::Statement ib_query2(transaction,
                          "SELECT B.FOLIO, B.FECHA \n"
                          "FROM DOCTOS_VE_LIGAS A \n"
                          "INNER JOIN DOCTOS_VE B ON (B.DOCTO_VE_ID = A.DOCTO_VE_DEST_ID) \n"
                          "WHERE A.DOCTO_VE_FTE_ID = :DOCTO_VE_FTE_ID ");
  std::string pedidos;
  documents->Open();
  while (documents->Fetch()) {
    // The link query is reopened for each document, and only its first linked destination supplies
    // Folio_Fac and Fecha_Fac; with no link both stay empty.
    ib_query2.SetInt("DOCTO_VE_FTE_ID", documents->GetInt("DOCTO_VE_ID"));
    ib_query2.Open();
    std::string linked_folio, linked_date;
    if (ib_query2.Fetch()) {
      linked_folio = ib_query2.GetText("FOLIO");
      linked_date = ib_query2.GetText("FECHA");
    }
    // Closing before the next document lets the same prepared statement be rebound.
    ib_query2.Close();
    pedidos += std::string("<Pedido>") + kCr + Element("Folio", documents->GetText("FOLIO")) +
               Element("Estatus", StatusWord(documents->GetText("ESTATUS"))) +
               Element("Folio_Fac", linked_folio) + Element("Fecha_Fac", linked_date) +
               "</Pedido>" + kCr;
  }
  if (pedidos.empty()) pedidos = kNoDocument;
  return std::string("<Pedidos>") + kCr + pedidos + "</Pedidos>";
}

}  // namespace tarv::rest::queries
