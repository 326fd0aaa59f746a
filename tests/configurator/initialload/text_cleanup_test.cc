/*
 * Checks the text helpers that prepare values for the upload documents, one test per helper.
 * EscapeString turns JSON specials and other control characters into escapes but leaves letters
 * alone, and Escaped first trims the outer blanks and controls. RemplazaCad replaces every
 * occurrence and declines calls that could loop forever. CadenaValida strips the two separator
 * characters and reports through its flag whether it removed any. TwoDecimals returns a Result:
 * either the text with two decimals or a refusal whose message quotes the input.
 */
#include "configurator/initialload/text_cleanup.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "configurator/initialload/block_fillers.h"
#include "configurator/initialload/load_dialect.h"

namespace tarv::configurator::initialload {
namespace {

// An input and the output expected from it.
struct Case {
  std::string in;
  std::string out;
};

TEST(EscapeStringTest, EscapesTheJsonSpecialsAndKeepsLetters) {
  const Case cases[] = {
      {"", ""},
      {"Martillo", "Martillo"},
      {"a\tb", "a\\tb"},
      {"\b\n\f\r", "\\b\\n\\f\\r"},
      {"Construcciones \"La Roca\"", "Construcciones \\\"La Roca\\\""},
      {"1/4", "1\\/4"},
      {"C:\\datos", "C:\\\\datos"},
      {"año Águila ü", "año Águila ü"},  // unlike the service's, no \u escapes for letters
      {"a\x01z", "a\\u0001z"},           // other control characters cannot stand raw in JSON
      {"a\x7F", "a\x7F"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeString(c.in), c.out) << c.in;
}

TEST(EscapedTest, TrimsBlanksAndControlCharactersBeforeEscaping) {
  EXPECT_EQ(Escaped("  \tAna \"La\" 1/2 \r\n"), "Ana \\\"La\\\" 1\\/2");
}

TEST(RemplazaCadTest, RemovesEveryOccurrenceWithAnEmptySource) {
  EXPECT_EQ(RemplazaCad("", "\x1F",
                        "a\x1F"
                        "b\x1F\x1F"
                        "c"),
            "abc");
  // Each removal of "ab" from "aabb" leaves a new "ab", which is removed in turn until nothing is
  // left.
  EXPECT_EQ(RemplazaCad("", "ab", "aabb"), "");  // removing one occurrence makes the next
  EXPECT_EQ(RemplazaCad("-", "ab", "xabyab"), "x-y-");
}

TEST(RemplazaCadTest, ACallThatWouldNeverEndChangesNothing) {
  // Replacing "a" with text that contains "a", or replacing an empty pattern, would never run out
  // of matches, so the input comes back unchanged.
  EXPECT_EQ(RemplazaCad("aa", "a", "banana"), "banana");
  EXPECT_EQ(RemplazaCad("x", "", "banana"), "banana");
}

TEST(CadenaValidaTest, RemovesUnitAndRecordSeparators) {
  bool correcta = true;
  EXPECT_EQ(CadenaValida("Mango\x1E"
                         "Garantía\x1FUso",
                         correcta),
            "MangoGarantíaUso");
  // The flag is false when a separator was removed, and the next call sets it true again for clean
  // text.
  EXPECT_FALSE(correcta);
  EXPECT_EQ(CadenaValida("limpio", correcta), "limpio");
  EXPECT_TRUE(correcta);
}

TEST(TwoDecimalsTest, WritesTwoDecimalsRoundingHalfAwayFromZero) {
  const Case cases[] = {
      {"2", "2.00"},       {"1.5", "1.50"},    {"0.33333", "0.33"}, {"0.125", "0.13"},
      {"0.1249", "0.12"},  {"9.994", "9.99"},  {"9.995", "10.00"},  {"99.999", "100.00"},
      {"-1.005", "-1.01"}, {"-0.001", "0.00"}, {"0", "0.00"},       {"1234567.4", "1234567.40"},
  };
  for (const Case& c : cases) {
    const Result<std::string> written = TwoDecimals(c.in);
    ASSERT_TRUE(written.ok()) << c.in << ": " << written.status().message();
    EXPECT_EQ(*written, c.out) << c.in;
  }
  // An empty string, a bare sign, a second dot, letters or a leading dot are refused rather than
  // read as zero.
  for (const std::string bad : {"", "-", "1.2.3", "abc", ".5"}) {
    const Result<std::string> written = TwoDecimals(bad);
    ASSERT_FALSE(written.ok()) << bad;
    EXPECT_TRUE(written.status().IsRefused()) << bad;
    // The refusal message quotes the input as given.
    EXPECT_EQ(written.status().message(), "'" + bad + "' is not a valid floating point value");
  }
}

}  // namespace
}  // namespace tarv::configurator::initialload
