/*
 * Checks the text forms from value_forms against a table of inputs, and checks XmlText on its own.
 * Each failure is labelled with the input that caused it.
 */
#include "service/builders/value_forms.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tarv::service::builders {
namespace {

struct FormCase {
  const char* value;
  const char* escaped;
  const char* trimmed;
  const char* raw;
};

TEST(ValueFormsTest, EachFormOfEachValue) {
  const std::vector<FormCase> cases = {
      {"Pesos", "Pesos", "Pesos", "Pesos"},
      {"  C-0002 ", "C-0002", "C-0002", "  C-0002 "},
      {"", "", "", ""},
      {"año", "a\\u00F1o", "año", "año"},
      {" \"La Roca\" ", "\\\"La Roca\\\"", "\\\"La Roca\\\"", " \\\"La Roca\\\" "},
      {"1/4 \\ x", "1\\/4 \\\\ x", "1/4 \\\\ x", "1/4 \\\\ x"},
      {"a\tb\x1e", "a\\tb", "a\\tb", "a\\tb\\u001E"},
      {"A & B <c>", "A & B <c>", "A & B <c>", "A & B <c>"},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Escaped(c.value), c.escaped);
    EXPECT_EQ(Trimmed(c.value), c.trimmed);
    EXPECT_EQ(Raw(c.value), c.raw);
  }
}

// Only &, < and > become entities. Both kinds of quote and the slash pass through unchanged.
TEST(ValueFormsTest, XmlTextWritesMarkupAsEntitiesOnly) {
  EXPECT_EQ(XmlText("A & B <c> \"d\" 'e'"), "A &amp; B &lt;c&gt; \"d\" 'e'");
  EXPECT_EQ(XmlText("Tornillo 1/4"), "Tornillo 1/4");
  EXPECT_EQ(XmlText(""), "");
}

}  // namespace
}  // namespace tarv::service::builders
