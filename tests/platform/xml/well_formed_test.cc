/*
 * Loads text with pugixml under kWellFormedParseOptions, which accept every case here, and then
 * relies on WellFormed to judge the tree. WellFormed returns an ok Status for a well-formed
 * document and a kFailed one whose message gives the reason and offset.
 */
#include "platform/xml/well_formed.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "platform/status/status.h"

namespace tarv::xml {
namespace {

// `text` parsed as WellFormed expects it; the parse itself must succeed.
void Parse(pugi::xml_document& doc, const std::string& text) {
  ASSERT_TRUE(
      doc.load_buffer(text.data(), text.size(), kWellFormedParseOptions, pugi::encoding_utf8))
      << text;
}

TEST(WellFormedTest, AWellFormedDocumentIsOkAndLeftAsAStrictParserGivesIt) {
  pugi::xml_document doc;
  Parse(doc, "<?xml version=\"1.0\"?><!DOCTYPE A><A N=\"&quot;x&#65;\">&lt;&#x42;</A>");
  const Status status = WellFormed(doc);
  EXPECT_TRUE(status.ok()) << status.message();
  std::ostringstream text;
  doc.save(text, "", pugi::format_raw | pugi::format_no_declaration);
  // Character references come back decoded as A and B, while &quot; and &lt; are escaped again on
  // save.
  EXPECT_EQ(text.str(), "<A N=\"&quot;xA\">&lt;B</A>");
}

TEST(WellFormedTest, ADocumentThatIsNotWellFormedFailsWithTheReasonAndItsOffset) {
  const std::pair<const char*, const char*> cases[] = {
      {"<A>x</A><A>y</A>", "More than one document element at offset 9"},
      {"<!-- only a comment -->", "No document element found at offset 0"},
      {"<A><B>x &nope; y</B></A>", "Reference to an undeclared entity at offset 8"},
      {"<A B=\"1<2\"/>", "Less-than sign in an attribute value at offset 1"},
  };
  for (const auto& [text, reason] : cases) {
    pugi::xml_document doc;
    // Parse must succeed here too: these faults pass the loader, and only WellFormed reports them.
    Parse(doc, text);
    const Status status = WellFormed(doc);
    EXPECT_EQ(status.kind(), Status::Kind::kFailed) << text;
    EXPECT_EQ(status.message(), reason) << text;
  }
}

}  // namespace
}  // namespace tarv::xml
