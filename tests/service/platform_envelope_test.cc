/*
 * Checks the exact JSON bodies PlatformEnvelope builds for a document post and a version query,
 * the logged copy with the key emptied, and RemoveAmpPercent on its own.
 */
#include "service/platform/platform_envelope.h"

#include <gtest/gtest.h>

#include <string>

namespace tarv::service {
namespace {

TEST(PlatformEnvelopeTest, DocumentBodyIsExactBytes) {
  // The document text goes in verbatim: the backslash sequences already in it come out unchanged
  // rather than escaped again.
  const auto envelope = PlatformEnvelope::ForDocument(
      "<Clientes><Cliente><Nombre>a\\u00F1o \\\"x\\\"</Nombre></Cliente></Clientes>", "K3y-9f",
      "Clientes");
  EXPECT_EQ(
      envelope.Body(),
      "{\"xml\":\"<Clientes><Cliente><Nombre>a\\u00F1o \\\"x\\\"</Nombre></Cliente></Clientes>\","
      "\"accesskey\":\"K3y-9f\",\"metodo\":\"Clientes\"}");
}

TEST(PlatformEnvelopeTest, VersionQueryHasTwoMembers) {
  EXPECT_EQ(PlatformEnvelope::ForVersionQuery("K3y-9f").Body(),
            "{\"accesskey\":\"K3y-9f\",\"metodo\":\"ConsultarVersion\"}");
}

TEST(PlatformEnvelopeTest, DocumentTextIsTrimmedOfBlanksAndControls) {
  // Leading and trailing spaces, CR, LF and tabs are trimmed, while the inner space stays.
  const auto envelope = PlatformEnvelope::ForDocument(" \r\n<a>x y</a>\t\n ", "k", "Productos");
  EXPECT_EQ(envelope.Body(),
            "{\"xml\":\"<a>x y</a>\",\"accesskey\":\"k\",\"metodo\":\"Productos\"}");
}

TEST(PlatformEnvelopeTest, KeyIsJsonEscapedAndCannotBreakTheObject) {
  // Unlike the document text, the key is JSON-escaped: the quote gains a backslash, the backslash
  // is doubled and the newline becomes backslash-n.
  const auto envelope = PlatformEnvelope::ForVersionQuery("a\"b\\c\nd");
  EXPECT_EQ(envelope.Body(), "{\"accesskey\":\"a\\\"b\\\\c\\nd\",\"metodo\":\"ConsultarVersion\"}");
}

TEST(PlatformEnvelopeTest, LoggedBodyCarriesAnEmptyKey) {
  // The key also appears inside the document: only the member's value is left out of the logged
  // copy.
  const auto envelope = PlatformEnvelope::ForDocument("<a>secreto</a>", "secreto", "Pedidos");
  EXPECT_EQ(envelope.LoggedBody(),
            "{\"xml\":\"<a>secreto</a>\",\"accesskey\":\"\",\"metodo\":\"Pedidos\"}");
  EXPECT_EQ(envelope.Body(),
            "{\"xml\":\"<a>secreto</a>\",\"accesskey\":\"secreto\",\"metodo\":\"Pedidos\"}");
  EXPECT_EQ(PlatformEnvelope::ForVersionQuery("secreto").LoggedBody(),
            "{\"accesskey\":\"\",\"metodo\":\"ConsultarVersion\"}");
}

TEST(RemoveAmpPercentTest, RemovesOnlyTheExactLowerCaseSequence) {
  struct Case {
    std::string input;
    std::string expected;
  };
  // Only the exact lower-case &amp;% is removed, in a single pass. &AMP;% and a lone &amp; stay,
  // and &amp;&amp;%% loses its one inner match, leaving &amp;% that is not removed again.
  const Case cases[] = {
      {"", ""},
      {"<a>50&amp;%</a>", "<a>50</a>"},
      {"&amp;%&amp;%x&amp;%", "x"},
      {"<a>&AMP;%</a>", "<a>&AMP;%</a>"},
      {"<a>&amp;</a>", "<a>&amp;</a>"},
      {"&amp;&amp;%%", "&amp;%"},
  };
  for (const auto& c : cases) EXPECT_EQ(RemoveAmpPercent(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace tarv::service
