// The text rules of the query replies: escaping, numbers, dates.
#include <gtest/gtest.h>

#include "restserver/queries/general_number.h"
#include "restserver/queries/reply_text.h"
#include "restserver/writers/value_formats.h"

namespace tarv::rest::queries {
namespace {

// Only &, < and > are escaped. Apostrophes, quotes and non-ASCII letters pass as they are, and an
// existing entity is escaped again, so "&amp;" turns into "&amp;amp;". Element adds a CR after the
// closing tag; Wrapped adds nothing.
TEST(ReplyTextTest, ElementsEscapeOnlyWhatCanBreakTheReply) {
  struct Case {
    const char* value;
    const char* element;
  } cases[] = {
      {"Martillo de uña 16 oz", "<Clave>Martillo de uña 16 oz</Clave>\r"},
      {"A&B", "<Clave>A&amp;B</Clave>\r"},
      {"</Clave><Clave>X", "<Clave>&lt;/Clave&gt;&lt;Clave&gt;X</Clave>\r"},
      {"&amp;", "<Clave>&amp;amp;</Clave>\r"},
      {"'\"; --", "<Clave>'\"; --</Clave>\r"},
      {"", "<Clave></Clave>\r"},
  };
  for (const Case& c : cases) EXPECT_EQ(Element("Clave", c.value), c.element) << c.value;
  EXPECT_EQ(Wrapped("Identificador", "7"), "<Identificador>7</Identificador>");
}

// At most fifteen significant digits, with trailing zeros dropped. 1.0 / 3 stops after fifteen
// threes, 123456789012.345 keeps all fifteen, negative zero prints as "0", and 2e20 takes the
// exponent form.
TEST(GeneralNumberTest, ShortestFormUpToFifteenDigits) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {12.5, "12.5"},
      {3, "3"},
      {0, "0"},
      {-0.0, "0"},
      {-4.25, "-4.25"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {123456789012.345, "123456789012.345"},
      {2.0e20, "2e+20"},
  };
  for (const Case& c : cases) EXPECT_EQ(GeneralNumber(c.value), c.text) << c.text;
}

// The dates of REST_GET_PEDIDOS, read as the ERP's own "dd/mm/yyyy" reader does.
TEST(RangeDateTest, ReadsRealDaysWithOneOrTwoDigitDayAndMonth) {
  // A day or month may have one or two digits, but the year must have exactly four, and year 0000
  // is refused. Leap days follow the Gregorian rule: 2024 and 2000 are accepted, 2023 and 1900 are
  // not.
  struct Case {
    const char* text;
    std::optional<fb::Date> date;
  } cases[] = {
      {"01/11/2026", fb::Date{2026, 11, 1}},
      {"29/02/2024", fb::Date{2024, 2, 29}},
      {"31/12/9999", fb::Date{9999, 12, 31}},
      {"29/02/2023", std::nullopt},  // not a leap year
      {"29/02/1900", std::nullopt},  // a century that is no leap year
      {"29/02/2000", fb::Date{2000, 2, 29}},
      {"31/02/2024", std::nullopt},
      {"31/04/2024", std::nullopt},
      {"00/01/2024", std::nullopt},
      {"01/13/2024", std::nullopt},
      {"01/00/2024", std::nullopt},
      {"01/01/0000", std::nullopt},
      {"1/11/2026", fb::Date{2026, 11, 1}},
      {"1/2/2026", fb::Date{2026, 2, 1}},
      {"31/2/2024", std::nullopt},
      {"001/11/2026", std::nullopt},
      {"01/11/26", std::nullopt},
      {"2026-11-01", std::nullopt},
      {"01-11-2026", std::nullopt},
      {"01/11/2026 ", std::nullopt},
      {"+1/11/2026", std::nullopt},
      {"", std::nullopt},
  };
  // Any extra character fails the whole text, such as a trailing blank, a plus sign, a third day
  // digit, or dashes in place of slashes.
  for (const Case& c : cases) EXPECT_EQ(ParseDate(c.text), c.date) << c.text;
}

}  // namespace
}  // namespace tarv::rest::queries
