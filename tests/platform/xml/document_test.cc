/*
 * Checks Document from text to tree and back. SetText parses a whole text and replaces what was
 * held, leaving the document empty when parsing fails; OpenRoot finds or appends the root of a
 * given name, and Text serialises on one line. Parse failures carry a reason and a byte offset
 * into the given text. Only predefined entities and character references are accepted, and
 * CountNodes with kMaxNodes bounds how large a text may be parsed.
 */
#include "platform/xml/document.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/xml/node_count.h"
#include "platform/xml/xml_error.h"

namespace tarv::xml {
namespace {

TEST(DocumentTest, EmptyTextGivesNoRootAndOpenRootAppendsIt) {
  Document doc;
  doc.SetText("");
  EXPECT_FALSE(doc.HasRoot());
  EXPECT_EQ(doc.OpenRoot("Precios").Name(), "Precios");
  EXPECT_EQ(doc.Text(), "<Precios></Precios>");
}

TEST(DocumentTest, OpenRootOfAnotherNameIsNotSupported) {
  Document doc;
  doc.SetText("<Precios></Precios>");
  try {
    doc.OpenRoot("Consolidados");
    FAIL() << "a root of another name was accepted";
  } catch (const XmlError& e) {
    EXPECT_STREQ(e.what(), "Interface not supported");
    EXPECT_TRUE(e.status().IsWrongDocument());
  }
}

TEST(DocumentTest, MalformedTextFailsAndLeavesTheDocumentEmpty) {
  Document doc;
  try {
    doc.SetText("<Pedidos><Pedido></Pedidos>");
    FAIL() << "a malformed text was accepted";
  } catch (const XmlError& e) {
    EXPECT_EQ(e.status().kind(), Status::Kind::kFailed);  // not a document of another kind
  }
  EXPECT_FALSE(doc.HasRoot());
}

TEST(DocumentTest, SerialisesOnOneLineWithoutDeclaration) {
  Document doc;
  // The declaration, the newlines and the indentation are dropped, and the empty C comes back with
  // an explicit end tag.
  doc.SetText("<?xml version=\"1.0\"?>\n<A>\n  <B>x</B>\n  <C/>\n</A>\n");
  EXPECT_EQ(doc.Text(), "<A><B>x</B><C></C></A>");
}

TEST(DocumentTest, EscapesMarkupCharactersOfTexts) {
  Document doc;
  doc.OpenRoot("A").SetChildText("B", "x & <y> \"z\"");
  // Only &, < and > are escaped in text; quotes stay literal, and parsing the output gives back
  // the original characters.
  EXPECT_EQ(doc.Text(), "<A><B>x &amp; &lt;y&gt; \"z\"</B></A>");
  Document copy;
  copy.SetText(doc.Text());
  EXPECT_EQ(copy.OpenRoot("A").ChildText("B"), "x & <y> \"z\"");
}

TEST(DocumentTest, TextThatIsNotWellFormedIsAParseErrorAndLeavesTheDocumentEmpty) {
  // Offsets count bytes from the start of the text: in "<A>x</A> y" offset 8 is the space after
  // the root, and errors inside an attribute value are reported at the element's name, offset 1.
  const std::pair<const char*, const char*> cases[] = {
      {"<A><B></A>", "Start-end tags mismatch at offset 8"},
      {"<A>x</A><A>y</A>", "More than one document element at offset 9"},
      {"<A>x</A> y", "Text outside the document element at offset 8"},
      {"y <A>x</A>", "Text outside the document element at offset 0"},
      {"<A>x</A><![CDATA[y]]>", "Text outside the document element at offset 17"},
      {" \r\n", "No document element found at offset 0"},
      {"<!-- only a comment -->", "No document element found at offset 0"},
      {"<A/><?xml version=\"1.0\"?>", "XML declaration not at the start at offset 6"},
      {"<A/><!DOCTYPE A>", "Document type declaration after the document element at offset 14"},
      {"<A>&nope;</A>", "Reference to an undeclared entity at offset 3"},
      {"<A><B>x &nope; y</B></A>", "Reference to an undeclared entity at offset 8"},
      {"<A B=\"&nope;\"/>", "Reference to an undeclared entity at offset 1"},
      {"<A>fish & chips</A>", "Ampersand that starts no reference at offset 8"},
      {"<A>&amp</A>", "Ampersand that starts no reference at offset 3"},
      {"<A>&#;</A>", "Character reference to no character XML allows at offset 3"},
      {"<A>&#0;</A>", "Character reference to no character XML allows at offset 3"},
      {"<A>&#xD800;</A>", "Character reference to no character XML allows at offset 3"},
      {"<A>&#x110000;</A>", "Character reference to no character XML allows at offset 3"},
      {"<A>&#12a;</A>", "Character reference to no character XML allows at offset 3"},
      {"<A B=\"1<2\"/>", "Less-than sign in an attribute value at offset 1"},
  };
  for (const auto& [text, reason] : cases) {
    Document doc;
    // Each case starts from a document that has a root, so HasRoot being false afterwards shows
    // that the failed SetText cleared it.
    doc.SetText("<Previo/>");
    try {
      doc.SetText(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const XmlError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("XML parse error: ") + reason) << text;
    }
    EXPECT_FALSE(doc.HasRoot()) << text;
  }
}

TEST(DocumentTest, DecodesPredefinedEntitiesAndCharacterReferencesOnly) {
  Document doc;
  doc.SetText(
      "<?xml version=\"1.0\"?><!-- a & b --><A N=\"&quot;x&quot; &#10;&apos;y&apos;\">"
      "<B>&lt;&gt;&amp;&#65;&#x42;&#xe9;&#x1F600;</B><C><![CDATA[&nope; <raw>]]></C></A>");
  const Node root = doc.OpenRoot("A");
  // CDATA keeps "&nope; <raw>" undecoded, while B decodes predefined entities and decimal and hex
  // references, including one beyond the BMP; the & inside the comment is not read as a reference.
  EXPECT_EQ(root.ChildText("B"), "<>&AB\u00e9\U0001F600");
  EXPECT_EQ(root.ChildText("C"), "&nope; <raw>");
  EXPECT_EQ(doc.RootAttribute("N"), "\"x\" \n'y'");
}

TEST(DocumentTest, NeverExpandsDeclaredOrExternalEntities) {
  const std::string type =
      "<!DOCTYPE A [<!ENTITY local \"EXPANDED\"><!ENTITY ext SYSTEM \"file:///etc/hostname\">]>";
  // Each body refers to an entity the DOCTYPE declares, internal or external; both are refused as
  // undeclared, and the message must never contain the internal entity's replacement text.
  for (const char* body : {"<A><B>&local;</B></A>", "<A><C>&ext;</C></A>", "<A R=\"&local;\"/>"}) {
    Document doc;
    try {
      doc.SetText(type + body);
      ADD_FAILURE() << "accepted: " << body;
    } catch (const XmlError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(
          "XML parse error: Reference to an undeclared entity at offset "))
          << e.what();
      EXPECT_EQ(std::string(e.what()).find("EXPANDED"), std::string::npos);
    }
  }
  // A document type that nothing refers to is skipped unread.
  Document doc;
  doc.SetText(type + "<A><B>x</B></A>");
  EXPECT_EQ(doc.Text(), "<A><B>x</B></A>");
}

TEST(DocumentTest, CountsTheNodesOfATextBeforeParsingIt) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"", 0},
      {"<A/>", 1},
      {"<A></A>", 1},
      {"<A>x</A>", 2},
      {"<A>  \r\n </A>", 1},
      {"<A B=\"1\" C='2'/>", 3},
      {"<A B=\"x=y\" C='>='/>", 3},
      {"<A>a=b</A>", 2},
      {"<?xml version=\"1.0\"?><!DOCTYPE A><!-- <B><C> --><A><![CDATA[<B x=\"1\">]]></A>", 5},
      {"<A><B>1</B> <B>2</B></A>", 5},
  };
  // Attributes and texts other than whitespace each count as a node; markup inside comments and
  // CDATA, and quoted "=" or ">", add none, so "<A><B>1</B> <B>2</B></A>" is A, two B and two
  // texts.
  for (const auto& [text, nodes] : cases) {
    EXPECT_EQ(CountNodes(text, 100), nodes) << text;
  }
  // Counting stops once past the limit.
  EXPECT_EQ(CountNodes("<A><B/><B/><B/><B/><B/></A>", 2), 3u);
}

TEST(DocumentTest, ADocumentOfMoreNodesThanTheBoundIsAParseError) {
  std::string text = "<A>";
  // The root plus kMaxNodes - 1 empty children make exactly kMaxNodes nodes, which still parses;
  // the AddChild after it shows that the bound applies to parsing only.
  for (std::size_t i = 1; i < kMaxNodes; ++i) text += "<B/>";
  text += "</A>";
  Document doc;
  doc.SetText(text);
  EXPECT_EQ(doc.OpenRoot("A").AddChild("B").Name(), "B");

  // One more child right after "<A>" gives kMaxNodes + 1 nodes; this error names the bound but
  // gives no offset.
  text.insert(3, "<B/>");
  try {
    doc.SetText(text);
    FAIL() << "a document over the bound was accepted";
  } catch (const XmlError& e) {
    EXPECT_EQ(std::string(e.what()),
              "XML parse error: Too many nodes (more than " + std::to_string(kMaxNodes) + ")");
  }
  EXPECT_FALSE(doc.HasRoot());
}

TEST(DocumentTest, NewTextReplacesTheWholeDocument) {
  Document doc;
  doc.OpenRoot("Precios").SetChildText("Precio", "1");
  doc.SetText("<Pedidos></Pedidos>");
  EXPECT_EQ(doc.Text(), "<Pedidos></Pedidos>");
}

TEST(DocumentTest, ReadsAttributesOfTheDocumentElement) {
  Document doc;
  // With no root, RootAttribute returns an empty string rather than failing; names match exactly,
  // so "version" finds nothing, and attributes of inner elements are not searched.
  EXPECT_EQ(doc.RootAttribute("Version"), "");
  doc.SetText("<R Version=\"4.0\" Notes=\"Uno&#13;&#10;Dos &amp; tr&#233;s\"><C Inner=\"x\"/></R>");
  EXPECT_EQ(doc.RootAttribute("Version"), "4.0");
  EXPECT_EQ(doc.RootAttribute("Notes"), "Uno\r\nDos & tr\u00e9s");
  EXPECT_EQ(doc.RootAttribute("Inner"), "");
  EXPECT_EQ(doc.RootAttribute("version"), "");
}

}  // namespace
}  // namespace tarv::xml
