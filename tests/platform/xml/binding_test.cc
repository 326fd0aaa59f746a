/*
 * Declares a small bound schema with the node macros (a line type with an integer and two text
 * children, a sheet holding one line element and a collection of lines) and checks the XML that
 * each series of calls on it produces. Each case loads its start text into a Document, wraps the
 * "Hojas" root in the collection type, runs its builder and compares the one-line serialisation.
 * The failure table checks that errors carry the platform's wording. It also shows what the
 * document holds afterwards, since getters may append elements before they throw.
 */
#include "platform/xml/binding.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/xml/xml_error.h"

namespace tarv::xml {
namespace {

// A small unit declared the way the real ones are.
class TXMLLineaType : public Node {
 public:
  // Children appear in the order they are first touched, not the order these fields are declared:
  // the first case touches Estatus, Id and Nombre and gets them in that order.
  TARV_XML_NODE(TXMLLineaType)
  TARV_XML_INTEGER(Id)
  TARV_XML_TEXT(Nombre)
  TARV_XML_TEXT(Estatus)
};
// Lineas is a collection whose items are its Linea children; other children are passed over when
// items are counted and indexed, as the stray-elements case shows.
TARV_XML_COLLECTION(TXMLLineasType, TXMLLineaType, Linea)

class TXMLHojaType : public Node {
 public:
  TARV_XML_NODE(TXMLHojaType)
  TARV_XML_ELEMENT(TXMLLineaType, Cabecera)
  TARV_XML_ELEMENT(TXMLLineasType, Lineas)
};
TARV_XML_COLLECTION(TXMLHojasType, TXMLHojaType, Hoja)

struct Case {
  const char* name;
  const char* start;                         // text given to the document
  // Receives the root wrapper by value, yet what the builder sets through it and the wrappers it
  // returns appears in doc.Text(), so the wrappers act on the Document's nodes.
  std::function<void(TXMLHojasType)> build;  // what the builder does
  const char* expected;                      // the serialised document
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"first touch decides the order", "<Hojas></Hojas>",
       [](TXMLHojasType hojas) {
         TXMLLineaType linea = hojas.Add().Get_Lineas().Add();
         linea.Set_Estatus("P");
         linea.Set_Id(15);
         linea.Set_Nombre("uno");
       },
       "<Hojas><Hoja><Lineas><Linea><Estatus>P</Estatus><Id>15</Id><Nombre>uno</Nombre></Linea></Lineas></Hoja></Hojas>"},
      {"setting twice keeps one element with the second text", "<Hojas></Hojas>",
       [](TXMLHojasType hojas) {
         TXMLLineaType cabecera = hojas.Add().Get_Cabecera();
         cabecera.Set_Nombre("uno");
         cabecera.Set_Nombre("dos");
       },
       "<Hojas><Hoja><Cabecera><Nombre>dos</Nombre></Cabecera></Hoja></Hojas>"},
      {"reading appends the element", "<Hojas></Hojas>",
       [](TXMLHojasType hojas) {
         // Get_Cabecera and Get_Lineas append the missing element even when only read, and a text
         // getter on a missing child appends it empty and returns "".
         TXMLHojaType hoja = hojas.Add();
         EXPECT_EQ(hoja.Get_Cabecera().Get_Nombre(), "");
         hoja.Get_Lineas();
       },
       "<Hojas><Hoja><Cabecera><Nombre></Nombre></Cabecera><Lineas></Lineas></Hoja></Hojas>"},
      {"a class getter returns the same element twice", "<Hojas></Hojas>",
       [](TXMLHojasType hojas) {
         TXMLHojaType hoja = hojas.Add();
         hoja.Get_Cabecera().Set_Nombre("a");
         hoja.Get_Cabecera().Set_Estatus("b");
       },
       "<Hojas><Hoja><Cabecera><Nombre>a</Nombre><Estatus>b</Estatus></Cabecera></Hoja></Hojas>"},
      {"two adds give two siblings in order", "<Hojas></Hojas>",
       [](TXMLHojasType hojas) {
         TXMLLineasType lineas = hojas.Add().Get_Lineas();
         lineas.Add().Set_Id(1);
         lineas.Add().Set_Id(2);
         EXPECT_EQ(lineas.Count(), 2);
         EXPECT_EQ(lineas.Get_Linea(1).Get_Id(), 2);
       },
       "<Hojas><Hoja><Lineas><Linea><Id>1</Id></Linea><Linea><Id>2</Id></Linea></Lineas></Hoja></Hojas>"},
      {"insert at 0 puts the new item first",
       "<Hojas><Hoja><Lineas><Linea><Id>1</Id></Linea><Linea><Id>2</Id></Linea></Lineas></Hoja></Hojas>",
       [](TXMLHojasType hojas) {
         TXMLLineasType lineas = hojas.Get_Hoja(0).Get_Lineas();
         // Insert(0) places the new Linea before the existing two, so the indexes shift: the item
         // with Id 1 moves from index 0 to 1 and Count becomes 3.
         lineas.Insert(0).Set_Id(0);
         EXPECT_EQ(lineas.Get_Linea(0).Get_Id(), 0);
         EXPECT_EQ(lineas.Count(), 3);
       },
       "<Hojas><Hoja><Lineas><Linea><Id>0</Id></Linea><Linea><Id>1</Id></Linea><Linea><Id>2</Id></Linea></Lineas></Hoja></Hojas>"},
      {"integers keep their sign", "",
       [](TXMLHojasType hojas) {
         // The start text is empty, so OpenRoot appends the Hojas root first; the expected text
         // begins with it.
         TXMLHojaType hoja = hojas.Add();
         hoja.Get_Cabecera().Set_Id(0);
         hoja.Get_Lineas().Add().Set_Id(-5);
       },
       "<Hojas><Hoja><Cabecera><Id>0</Id></Cabecera><Lineas><Linea><Id>-5</Id></Linea></Lineas></Hoja></Hojas>"},
      {"stray elements, comments and texts are not items",
       "<Hojas><!-- nota --><Otra/><Hoja><Lineas>x<Linea/><!--c--><Extra/><Linea/></Lineas></Hoja></Hojas>",
       [](TXMLHojasType hojas) {
         EXPECT_EQ(hojas.Count(), 1);
         TXMLLineasType lineas = hojas.Get_Hoja(0).Get_Lineas();
         EXPECT_EQ(lineas.Count(), 2);
         // Index 1 counts only Linea children, skipping the text x, the comment and Extra, so the
         // Id lands in the last element; the stray nodes are kept, with Otra written with an
         // explicit end tag.
         lineas.Get_Linea(1).Set_Id(2);
       },
       "<Hojas><!-- nota --><Otra></Otra><Hoja><Lineas>x<Linea></Linea><!--c--><Extra></Extra><Linea><Id>2</Id></Linea></Lineas></Hoja></Hojas>"},
      {"a child added by name at a position joins the items", "<Hojas></Hojas>",
       [](TXMLHojasType hojas) {
         TXMLLineasType lineas = hojas.Add().Get_Lineas();
         // AddChild with the item's name at a position makes a child that the collection counts as
         // an item, so Get_Linea(1) finds the second one.
         lineas.AddChild("Linea", 0);
         lineas.AddChild("Linea", 1);
         lineas.Get_Linea(1).Set_Nombre("segunda");
       },
       "<Hojas><Hoja><Lineas><Linea></Linea><Linea><Nombre>segunda</Nombre></Linea></Lineas></Hoja></Hojas>"},
  };
  return cases;
}

TEST(BindingTest, BuildsTheDocumentOfEveryCase) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Document doc;
    doc.SetText(c.start);
    c.build(TXMLHojasType(doc.OpenRoot("Hojas")));
    EXPECT_EQ(doc.Text(), c.expected);
  }
}

struct Failure {
  const char* name;
  const char* start;
  std::function<void(TXMLHojasType)> action;
  const char* message;
  // Getters may change the document before failing: on a missing Cabecera the integer getter
  // appends Cabecera and an empty Id, so after differs from start.
  const char* after;  // the document after the failure
};

TEST(BindingTest, FailsWithThePlatformMessages) {
  const std::vector<Failure> failures = {
      {"integer getter on a missing element", "<Hojas><Hoja/></Hojas>",
       [](TXMLHojasType h) { h.Get_Hoja(0).Get_Cabecera().Get_Id(); },
       "Could not convert variant of type (Null) into type (Integer)",
       "<Hojas><Hoja><Cabecera><Id></Id></Cabecera></Hoja></Hojas>"},
      {"integer getter on empty text", "<Hojas><Hoja><Cabecera><Id></Id></Cabecera></Hoja></Hojas>",
       [](TXMLHojasType h) { h.Get_Hoja(0).Get_Cabecera().Get_Id(); },
       "Could not convert variant of type (Null) into type (Integer)",
       "<Hojas><Hoja><Cabecera><Id></Id></Cabecera></Hoja></Hojas>"},
      {"integer getter on a word", "<Hojas><Hoja><Cabecera><Id>x</Id></Cabecera></Hoja></Hojas>",
       [](TXMLHojasType h) { h.Get_Hoja(0).Get_Cabecera().Get_Id(); },
       "Could not convert variant of type (String) into type (Integer)",
       "<Hojas><Hoja><Cabecera><Id>x</Id></Cabecera></Hoja></Hojas>"},
      {"integer getter beyond 32 bits",
       "<Hojas><Hoja><Cabecera><Id>2147483648</Id></Cabecera></Hoja></Hojas>",
       [](TXMLHojasType h) { h.Get_Hoja(0).Get_Cabecera().Get_Id(); },
       "Could not convert variant of type (String) into type (Integer)",
       "<Hojas><Hoja><Cabecera><Id>2147483648</Id></Cabecera></Hoja></Hojas>"},
      {"text getter on an element holding elements",
       "<Hojas><Hoja><Cabecera><Nombre><X/></Nombre></Cabecera></Hoja></Hojas>",
       [](TXMLHojasType h) { h.Get_Hoja(0).Get_Cabecera().Get_Nombre(); },
       "Element \"Nombre\" does not contain a single text node",
       "<Hojas><Hoja><Cabecera><Nombre><X></X></Nombre></Cabecera></Hoja></Hojas>"},
      {"item getter past the end", "<Hojas><Hoja/></Hojas>", [](TXMLHojasType h) { h.Get_Hoja(1); },
       "List index out of bounds (1)", "<Hojas><Hoja></Hoja></Hojas>"},
      {"insert past the end", "<Hojas><Hoja/></Hojas>", [](TXMLHojasType h) { h.Insert(3); },
       "List index out of bounds (3)", "<Hojas><Hoja></Hoja></Hojas>"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    Document doc;
    doc.SetText(f.start);
    try {
      f.action(TXMLHojasType(doc.OpenRoot("Hojas")));
      // ADD_FAILURE does not end the test, so the loop goes on to the remaining failures and still
      // compares the document text below.
      ADD_FAILURE() << "no failure";
    } catch (const XmlError& e) {
      EXPECT_STREQ(e.what(), f.message);
    }
    EXPECT_EQ(doc.Text(), f.after);
  }
}

TEST(BindingTest, IntegerGetterReadsWhatTheSetterWrote) {
  Document doc;
  TXMLLineaType linea = TXMLHojasType(doc.OpenRoot("Hojas")).Add().Get_Lineas().Add();
  // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an
  // int, so its negation would have a wider type and narrow inside this int list; the failure
  // table shows that 2147483648 itself is refused by the getter.
  for (int value : {0, 15, -5, 2147483647, -2147483647 - 1}) {
    linea.Set_Id(value);
    EXPECT_EQ(linea.Get_Id(), value);
  }
}

}  // namespace
}  // namespace tarv::xml
