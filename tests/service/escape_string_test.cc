/*
 * Table tests for two string escapers. EscapeString turns any UTF-8 input into pure-ASCII JSON
 * text, while EscapeJsonMinimal changes only what a JSON string cannot hold raw.
 */
#include "service/platform/escape_string.h"

#include <gtest/gtest.h>

#include <string>

namespace tarv::service {
namespace {

struct EscapeCase {
  std::string input;
  std::string expected;
};

TEST(EscapeStringTest, EscapesEveryKindOfCodeUnit) {
  const EscapeCase cases[] = {
      {"", ""},
      {"Cliente 12 - Mostrador", "Cliente 12 - Mostrador"},
      {"año", "a\\u00F1o"},
      {"Dijo \"hola\"", "Dijo \\\"hola\\\""},
      {"a/b", "a\\/b"},
      {"C:\\datos", "C:\\\\datos"},
      {"uno\tdos", "uno\\tdos"},
      {"\b\n\f\r", "\\b\\n\\f\\r"},
      {std::string("x\x01y", 3), "x\\u0001y"},
      {std::string("\0", 1), "\\u0000"},
      {"\x7F", "\\u007F"},
      {"~", "~"},
      {"€", "\\u20AC"},
      {"ÁÉÍÓÚü", "\\u00C1\\u00C9\\u00CD\\u00D3\\u00DA\\u00FC"},
      {"\U0001F600", "\\uD83D\\uDE00"},
      {"\xFF"
       "a",
       "\\uFFFDa"},
      {"\xC3", "\\uFFFD"},
      {"\xE2\x82", "\\uFFFD\\uFFFD"},
      {"\xC0\xAF", "\\uFFFD\\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeString(c.input), c.expected) << "input: " << c.input;
  }
}

TEST(EscapeJsonMinimalTest, EscapesOnlyQuoteBackslashAndControls) {
  // Slash, DEL and non-ASCII bytes pass unchanged here.
  const EscapeCase cases[] = {
      {"", ""},
      {"clave-ABC_123", "clave-ABC_123"},
      {"a/b año €", "a/b año €"},
      {"k\"ey", "k\\\"ey"},
      {"k\\ey", "k\\\\ey"},
      {"a\nb\tc", "a\\nb\\tc"},
      {std::string("\x1F", 1), "\\u001F"},
      {"\x7F", "\x7F"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeJsonMinimal(c.input), c.expected) << "input: " << c.input;
  }
}

}  // namespace
}  // namespace tarv::service
