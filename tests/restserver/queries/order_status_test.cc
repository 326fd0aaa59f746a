// The order-status method over the test company, through HTTP on 127.0.0.1: one document by
// folio, documents of a date range and status, and the order of the range checks.
#include <gtest/gtest.h>

#include <string>

#include "tests/restserver/queries/query_server.h"

namespace tarv::rest::testing {
namespace {

// Prefix of every error row this method logs. The messages below are returned both as the reply
// and after this prefix.
constexpr char kPrefix[] = "REST_GET_PEDIDOS: ";
constexpr char kFinal[] = "La fecha final es incorrecta.";
constexpr char kInicial[] = "La fecha inicial es incorrecta.";
constexpr char kEstatus[] = "Estatus incorrecto, valores permitidos P, C, S, T.";
constexpr char kFormato[] = "El formato de la fecha es incorrecto. Formato permitido: dd/mm/yyyy";
// Returned when both dates parse but the start date is later than the end date.
constexpr char kMayor[] = "La fecha inicial no puede ser mayor a la fecha final.";

// The last two fields default to empty for an order with no linked document, such as A-14.
std::string Pedido(const std::string& folio, const std::string& estatus,
                   const std::string& folio_fac = "", const std::string& fecha_fac = "") {
  return CrLines({"<Pedido>", "<Folio>" + folio + "</Folio>", "<Estatus>" + estatus + "</Estatus>",
                  "<Folio_Fac>" + folio_fac + "</Folio_Fac>",
                  "<Fecha_Fac>" + fecha_fac + "</Fecha_Fac>", "</Pedido>"});
}

// Wraps the order elements, with a bare CR after the opening tag.
std::string Pedidos(const std::string& pedidos) { return "<Pedidos>\r" + pedidos + "</Pedidos>"; }

// A check's message, as reply and as error row.
QueryCase Refused(const std::string& name, std::vector<nlohmann::json> arguments,
                  const std::string& message) {
  // Builds a case whose reply is `message` and whose single error row is kPrefix plus `message`.
  return {name, std::move(arguments), message, {kPrefix + message}};
}

class OrderStatusTest : public QueryServerTest {
 protected:
  // Order 514 gets the same folio in both tables. ByFolio expects a search for "p&<99>" to find
  // it.
  OrderStatusTest() {
    // The order PED-0099 under a folio that holds the characters XML gives a meaning to.
    Seed("UPDATE DOCTOS_VE SET FOLIO = 'P&<99>' WHERE DOCTO_VE_ID = 514");
    Seed("UPDATE QXTARV_PEDIDOS SET FOLIO_MICROSIP = 'P&<99>' WHERE PEDIDO_ID = 514");
  }
};

// The REST orders of the test company: A-12 (2 Nov, pending, invoiced as F-1001 on 3 Nov), A-13
// (5 Nov, supplied, turned into R-2001 on 7 Nov and F-1002 on 8 Nov), A-14 (6 Nov, cancelled) and
// P&<99> (13 Nov, pending).
const std::string kA12 = Pedido("A-12", "Pendiente", "F-1001", "03/11/2026");
// A-13 was turned into R-2001 and then F-1002, yet only R-2001 appears, because the first linked
// document is the one reported.
const std::string kA13 = Pedido("A-13", "Surtido", "R-2001", "07/11/2026");
const std::string kA14 = Pedido("A-14", "Cancelado");
// The folio is escaped in the reply: & becomes &amp; and the angle brackets become &lt; and &gt;.
const std::string kP99 = Pedido("P&amp;&lt;99&gt;", "Pendiente");
// Reply when nothing matches: one Pedido with empty fields on a single CR-ended line.
const std::string kNone = Pedidos(
    "<Pedido><Folio></Folio><Estatus></Estatus><Folio_Fac></Folio_Fac><Fecha_Fac></Fecha_Fac>"
    "</Pedido>\r");

// Arguments are key, start date, end date, status and folio. A nonblank folio is matched trimmed
// and without regard to letter case, and the dates and status are then ignored, even invalid ones.
// F-1001 exists only as an invoice, not as an order the server created, so searching for it
// returns kNone.
TEST_F(OrderStatusTest, ByFolio) {
  ExpectCases(
      "REST_GET_PEDIDOS",
      {
          {"letter case ignored; dates and status not looked at",
           {kAccessKey, "", "xx", "PC", "a-12"},
           Pedidos(kA12),
           {}},
          {"trimmed; only the first linked document",
           {kAccessKey, "", "", "", " A-13 "},
           Pedidos(kA13),
           {}},
          {"a folio with XML characters", {kAccessKey, "", "", "", "p&<99>"}, Pedidos(kP99), {}},
          {"an unknown folio", {kAccessKey, "", "", "", "X-1"}, kNone, {}},
          {"a document the REST server did not create",
           {kAccessKey, "", "", "", "F-1001"},
           kNone,
           {}},
          {"a wrong access key",
           {"", "", "", "", "A-12"},
           "La clave de autenticación es incorrecta.",
           {std::string(kPrefix) + "La clave de autenticación es incorrecta."}},
      });
}

// The folio is empty or blank here, so the dates and status are used. Both ends of the range are
// included. The range matches on the order date: 3–4 Nov finds nothing even though A-12 was
// invoiced on 3 Nov.
TEST_F(OrderStatusTest, ByDateRangeAndStatus) {
  // Covers all four orders, dated 2, 5, 6 and 13 Nov.
  const std::string november_from = "01/11/2026", november_to = "30/11/2026";
  ExpectCases("REST_GET_PEDIDOS", {
                                      {"T: every status",
                                       {kAccessKey, november_from, november_to, "T", ""},
                                       Pedidos(kA12 + kA13 + kA14 + kP99),
                                       {}},
                                      {"T with blanks around it",
                                       {kAccessKey, november_from, november_to, " T ", " "},
                                       Pedidos(kA12 + kA13 + kA14 + kP99),
                                       {}},
                                      {"P: pending only",
                                       {kAccessKey, november_from, november_to, "P", ""},
                                       Pedidos(kA12 + kP99),
                                       {}},
                                      {"S: supplied only",
                                       {kAccessKey, november_from, november_to, "S", ""},
                                       Pedidos(kA13),
                                       {}},
                                      {"C: cancelled only",
                                       {kAccessKey, november_from, november_to, "C", ""},
                                       Pedidos(kA14),
                                       {}},
                                      {"both ends of the range belong to it",
                                       {kAccessKey, "02/11/2026", "05/11/2026", "T", ""},
                                       Pedidos(kA12 + kA13),
                                       {}},
                                      {"a range of one day",
                                       {kAccessKey, "06/11/2026", "06/11/2026", "T", ""},
                                       Pedidos(kA14),
                                       {}},
                                      {"a range between documents",
                                       {kAccessKey, "03/11/2026", "04/11/2026", "T", ""},
                                       kNone,
                                       {}},
                                      {"a range with no document",
                                       {kAccessKey, "01/01/2025", "31/01/2025", "T", ""},
                                       kNone,
                                       {}},
                                      {"one-digit days and months",
                                       {kAccessKey, "2/11/2026", "5/11/2026", "T", ""},
                                       Pedidos(kA12 + kA13),
                                       {}},
                                  });
}

// With both dates empty, the start date's message comes back and the status is not looked at. A
// badly formed date, or a start after the end, takes precedence over a bad status. A wrong key
// comes before every range check.
TEST_F(OrderStatusTest, RangeChecksInTheirOrder) {
  // 31 February is refused even in the leap year 2024. The status must be exactly one of P, C, S
  // or T in upper case, so "%" and "p" are both refused.
  ExpectCases(
      "REST_GET_PEDIDOS",
      {
          Refused("no end date", {kAccessKey, "01/11/2026", " ", "T", ""}, kFinal),
          Refused("no dates: the start date's message wins", {kAccessKey, "", "", "T", ""},
                  kInicial),
          Refused("no dates and a wrong status: status not checked", {kAccessKey, "", "", "X", ""},
                  kInicial),
          Refused("a status of two letters", {kAccessKey, "01/11/2026", "30/11/2026", "PC", ""},
                  kEstatus),
          Refused("an empty status", {kAccessKey, "01/11/2026", "30/11/2026", "", ""}, kEstatus),
          Refused("a LIKE pattern as status", {kAccessKey, "01/11/2026", "30/11/2026", "%", ""},
                  kEstatus),
          Refused("a status in lower case", {kAccessKey, "01/11/2026", "30/11/2026", "p", ""},
                  kEstatus),
          Refused("31 February", {kAccessKey, "31/02/2024", "30/11/2026", "T", ""}, kFormato),
          Refused("31 February with a one-digit month",
                  {kAccessKey, "31/2/2024", "30/11/2026", "T", ""}, kFormato),
          Refused("a two-digit year", {kAccessKey, "01/11/2026", "30/11/26", "T", ""}, kFormato),
          Refused("a bad date replaces the status message",
                  {kAccessKey, "2026-11-01", "30/11/2026", "PC", ""}, kFormato),
          Refused("start after end", {kAccessKey, "02/11/2026", "01/11/2026", "T", ""}, kMayor),
          Refused("start after end replaces the status message",
                  {kAccessKey, "01/12/2026", "30/11/2026", "Z", ""}, kMayor),
          {"a wrong access key with a bad range",
           {"x", "", "", "", ""},
           "La clave de autenticación es incorrecta.",
           {std::string(kPrefix) + "La clave de autenticación es incorrecta."}},
      });
}

}  // namespace
}  // namespace tarv::rest::testing
