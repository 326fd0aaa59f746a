#include "platform/xml/document.h"

#include <string>

#include <gtest/gtest.h>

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
  }
}

TEST(DocumentTest, MalformedTextFailsAndLeavesTheDocumentEmpty) {
  Document doc;
  EXPECT_THROW(doc.SetText("<Pedidos><Pedido></Pedidos>"), XmlError);
  EXPECT_FALSE(doc.HasRoot());
}

TEST(DocumentTest, SerialisesOnOneLineWithoutDeclaration) {
  Document doc;
  doc.SetText("<?xml version=\"1.0\"?>\n<A>\n  <B>x</B>\n  <C/>\n</A>\n");
  EXPECT_EQ(doc.Text(), "<A><B>x</B><C></C></A>");
}

TEST(DocumentTest, EscapesMarkupCharactersOfTexts) {
  Document doc;
  doc.OpenRoot("A").SetChildText("B", "x & <y> \"z\"");
  EXPECT_EQ(doc.Text(), "<A><B>x &amp; &lt;y&gt; \"z\"</B></A>");
  Document copy;
  copy.SetText(doc.Text());
  EXPECT_EQ(copy.OpenRoot("A").ChildText("B"), "x & <y> \"z\"");
}

TEST(DocumentTest, NeverExpandsDeclaredOrExternalEntities) {
  Document doc;
  doc.SetText(
      "<!DOCTYPE A [<!ENTITY local \"EXPANDED\"><!ENTITY ext SYSTEM \"file:///etc/hostname\">]>"
      "<A><B>&local;</B><C>&ext;</C></A>");
  const Node root = doc.OpenRoot("A");
  EXPECT_EQ(root.ChildText("B"), "&local;");
  EXPECT_EQ(root.ChildText("C"), "&ext;");
  EXPECT_EQ(doc.Text().find("EXPANDED"), std::string::npos);
}

TEST(DocumentTest, NewTextReplacesTheWholeDocument) {
  Document doc;
  doc.OpenRoot("Precios").SetChildText("Precio", "1");
  doc.SetText("<Pedidos></Pedidos>");
  EXPECT_EQ(doc.Text(), "<Pedidos></Pedidos>");
}

TEST(DocumentTest, ReadsAttributesOfTheDocumentElement) {
  Document doc;
  EXPECT_EQ(doc.RootAttribute("Version"), "");
  doc.SetText(
      "<!DOCTYPE R [<!ENTITY local \"EXPANDED\">]>"
      "<R Version=\"4.0\" Notes=\"Uno&#13;&#10;Dos &amp; tr&#233;s\" Ref=\"&local;\"><C Inner=\"x\"/></R>");
  EXPECT_EQ(doc.RootAttribute("Version"), "4.0");
  EXPECT_EQ(doc.RootAttribute("Notes"), "Uno\r\nDos & tr\u00e9s");
  EXPECT_EQ(doc.RootAttribute("Ref"), "&local;");
  EXPECT_EQ(doc.RootAttribute("Inner"), "");
  EXPECT_EQ(doc.RootAttribute("version"), "");
}

}  // namespace
}  // namespace tarv::xml
