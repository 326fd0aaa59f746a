// The writers' pure rules: trimming, lengths in characters, escaping, the
// fixed number and date formats, notes splitting, folio texts, the joined
// address and the customer values of both documents.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/xml/document.h"
#include "restserver/call/text_rules.h"
#include "restserver/writers/customer_values.h"
#include "restserver/writers/customer_writer.h"
#include "restserver/writers/notes_text.h"
#include "restserver/writers/sales_document_writer.h"
#include "restserver/writers/value_formats.h"

namespace tarv::rest {
namespace {

namespace Cliente_XML = documents::inbound::Cliente_XML;
namespace Pedidos_XML = documents::inbound::Pedidos_XML;

// Only the ends are trimmed: the control bytes \x01 and \x1f go along with spaces, tabs and line
// ends, while the inner space between "a" and "b" stays. A text of blanks alone becomes empty, and
// the blank after the two-byte "ñ" goes without cutting into that character.
TEST(TextRules, TrimRemovesControlsAndBlanksAtBothEndsOnly) {
  EXPECT_EQ(TrimValue(" \t\r\n\x01 a b \x1f\n"), "a b");
  EXPECT_EQ(TrimValue("   "), "");
  EXPECT_EQ(TrimValue("ñ "), "ñ");
}

// Lengths are in characters, not bytes: "ñandú" takes seven bytes in UTF-8 but counts 5.
// FirstCharacters keeps whole characters, so "Españaña" cut to 5 is "Españ". A limit above the
// length, 9 for the four-character "Perú", returns the text unchanged.
TEST(TextRules, LengthsCountCharacters) {
  EXPECT_EQ(CharacterCount("abc"), 3u);
  EXPECT_EQ(CharacterCount("ñandú"), 5u);
  EXPECT_EQ(FirstCharacters("Españaña", 5), "Españ");
  EXPECT_EQ(FirstCharacters("Perú", 9), "Perú");
}

// Only <, > and & are replaced; double quotes pass through as written.
TEST(TextRules, EscapesMarkupCharacters) {
  EXPECT_EQ(EscapeXmlText("a<b>&c \"d\""), "a&lt;b&gt;&amp;c \"d\"");
}

// Accepted forms are a leading sign, a missing integer or fraction part and an exponent. Refused
// forms are empty text, a comma separator, nan, infinities, an overflow such as 1e999, a leading
// blank, a second point, a lone point and an exponent without digits. Each refusal is
// std::nullopt.
TEST(ValueFormats, DecimalNumbers) {
  const std::vector<std::pair<std::string, std::optional<double>>> cases = {{"1500", 1500.0},
                                                                            {"-2.5", -2.5},
                                                                            {"+3", 3.0},
                                                                            {".5", 0.5},
                                                                            {"7.", 7.0},
                                                                            {"1e3", 1000.0},
                                                                            {"0.1", 0.1},
                                                                            {"", std::nullopt},
                                                                            {"abc", std::nullopt},
                                                                            {"1,5", std::nullopt},
                                                                            {"nan", std::nullopt},
                                                                            {"inf", std::nullopt},
                                                                            {"-inf", std::nullopt},
                                                                            {"1e999", std::nullopt},
                                                                            {" 1", std::nullopt},
                                                                            {"1.2.3", std::nullopt},
                                                                            {".", std::nullopt},
                                                                            {"1e", std::nullopt}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    // Comparing optionals checks presence as well as value, so "0.1" must give exactly the double
    // literal 0.1.
    EXPECT_EQ(ParseDecimal(text), expected);
  }
}

// Dates are day/month/year with a four-digit year, and one-digit days and months are accepted. The
// leap day depends on the year: 29/02/2024 parses and 29/02/2026 does not. 31/04 fails because
// April has 30 days, and month 13, day 0, a two-digit year, year-first order and any trailing time
// are refused.
TEST(ValueFormats, Dates) {
  EXPECT_EQ(ParseDate("24/12/2026"), (fb::Date{2026, 12, 24}));
  EXPECT_EQ(ParseDate("1/2/2026"), (fb::Date{2026, 2, 1}));
  EXPECT_EQ(ParseDate("29/02/2024"), (fb::Date{2024, 2, 29}));
  for (const char* bad : {"", "29/02/2026", "31/04/2026", "2026-12-24", "24/12/26", "24/13/2026",
                          "0/1/2026", "24/12/2026 10:00", "a/b/c"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseDate(bad).has_value());
  }
}

// A date alone gives midnight. After one blank, the hour may have one digit but minutes and
// seconds need two, so "10:7" fails, as do hour 24, an hour without minutes and a "T" separator.
// The last time component stays 0 in every accepted case.
TEST(ValueFormats, DatesWithTimes) {
  EXPECT_EQ(ParseDateTime("05/03/2024"), (fb::Timestamp{{2024, 3, 5}, {0, 0, 0, 0}}));
  EXPECT_EQ(ParseDateTime("05/03/2024 14:07"), (fb::Timestamp{{2024, 3, 5}, {14, 7, 0, 0}}));
  EXPECT_EQ(ParseDateTime("05/03/2024 9:07:09"), (fb::Timestamp{{2024, 3, 5}, {9, 7, 9, 0}}));
  for (const char* bad :
       {"05/03/2024 24:00", "05/03/2024 10", "05/03/2024 10:7", "05/03/2024T10:00", "x"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseDateTime(bad).has_value());
  }
  // Both messages quote the refused text in single quotes.
  EXPECT_EQ(NotANumberMessage("x"), "'x' is not a valid floating point value");
  EXPECT_EQ(NotADateTimeMessage("x"), "'x' is not a valid date and time");
}

// Notes split at the line marker, whatever its letter case, and at bars, and each piece ends in
// CRLF. A trailing marker therefore adds an empty last line, and a leading bar adds an empty first
// line. A piece wrapped in quotes keeps its bars and loses the outer quotes, and a doubled quote
// inside it becomes one quote. Quotes that do not wrap a whole piece stay as written.
TEST(NotesText, SplitsAtMarkersAndBars) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"uno[salto_linea]dos", "uno\r\ndos\r\n"},
      {"uno[SALTO_LINEA]dos[Salto_Linea]", "uno\r\ndos\r\n\r\n"},
      {"a|b", "a\r\nb\r\n"},
      {"", ""},
      {"una línea", "una línea\r\n"},
      {"|a", "\r\na\r\n"},
      {"\"con | barra\"|x", "con | barra\r\nx\r\n"},
      {"\"dice \"\"hola\"\"\"", "dice \"hola\"\r\n"},
      {"a \"b\" c", "a \"b\" c\r\n"},
  };
  for (const auto& [notes, text] : cases) {
    SCOPED_TRACE(notes);
    EXPECT_EQ(NotesText(notes), text);
  }
}

// Zeros go between the series and the number until the whole text has nine characters: "AB" and 7
// give "AB" plus seven digits. An empty series leaves all nine characters to the number. A number
// that needs more room is written in full, so "A1234567890" has eleven characters.
TEST(FolioText, FillsSeriesAndNumberToNineCharacters) {
  EXPECT_EQ(FolioText("A", 15), "A00000015");
  EXPECT_EQ(FolioText("AB", 7), "AB0000007");
  EXPECT_EQ(FolioText("ABC", 123), "ABC000123");
  EXPECT_EQ(FolioText("", 100), "000000100");
  EXPECT_EQ(FolioText("A", 1234567890), "A1234567890");
}

// The text has three CRLF-ended lines: street, interior and exterior number joined by single
// spaces; colony, ", " and town; then the reference. Blank fields keep their separators, so with
// no interior number the first line has two spaces. With no town the second line ends in ", ", and
// a missing reference still leaves its empty line.
TEST(JoinedAddress, KeepsEveryLineAndItsBlanks) {
  CustomerValues values;
  values.calle = "Hidalgo";
  values.num_ext = "10";
  values.colonia = "Centro";
  EXPECT_EQ(JoinedAddress(values), "Hidalgo  10\r\nCentro, \r\n\r\n");
  values.num_int = "2";
  values.poblacion = "Tonalá";
  values.referencia = "Esquina";
  EXPECT_EQ(JoinedAddress(values), "Hidalgo 2 10\r\nCentro, Tonalá\r\nEsquina\r\n");
}

// Each inbound document spells the contacts its own way: Contacto_uno and Contacto_dos in the
// customers document, Contacto1 and Contacto2 in the orders document. Each document also carries
// the other spelling holding "no", which must be ignored. Every value comes back trimmed, and an
// absent RFC reads as empty.
TEST(CustomerValues, BothDocumentsGiveTheSameTrimmedValues) {
  xml::Document clientes;
  clientes.SetText(
      "<Clientes><Cliente><Nombre> Ana </Nombre><Contacto_uno>\tUno</Contacto_uno>"
      "<Contacto_dos>Dos </Contacto_dos><Contacto1>no</Contacto1><Clave> K </Clave>"
      "<LimiteCredito> 10 </LimiteCredito><ViaEmbarque>Paquetería</ViaEmbarque></Cliente></Clientes>");
  xml::Document pedidos;
  pedidos.SetText(
      "<Pedidos><NuevoPedido><Cliente><Nombre> Ana </Nombre><Contacto1>\tUno</Contacto1>"
      "<Contacto2>Dos </Contacto2><Contacto_uno>no</Contacto_uno><Clave> K </Clave>"
      "<LimiteCredito> 10 </LimiteCredito><ViaEmbarque>Paquetería</ViaEmbarque></Cliente></NuevoPedido>"
      "</Pedidos>");
  const CustomerValues from_customers =
      ReadCustomerValues(Cliente_XML::GetClientes(clientes).Get_Cliente(0));
  const CustomerValues from_orders =
      ReadCustomerValues(Pedidos_XML::GetPedidos(pedidos).Get_NuevoPedido(0).Get_Cliente());
  // The same expectations run over both readings, so any difference between the two documents
  // fails under one assertion.
  for (const CustomerValues* v : {&from_customers, &from_orders}) {
    EXPECT_EQ(v->nombre, "Ana");
    EXPECT_EQ(v->contacto1, "Uno");
    EXPECT_EQ(v->contacto2, "Dos");
    EXPECT_EQ(v->clave, "K");
    EXPECT_EQ(v->limite_credito, "10");
    EXPECT_EQ(v->via_embarque, "Paquetería");
    EXPECT_EQ(v->rfc, "");
  }
}

}  // namespace
}  // namespace tarv::rest
