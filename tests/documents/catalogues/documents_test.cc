/*
 * Tests the article, article-kit and customer catalogues, whose items nest lists of their own:
 * Campos for free fields, Claves for alternate keys and Componentes. Each test builds items
 * through the setters and list getters, then compares the whole document text. That text shows
 * child elements in the order they were first set or fetched, not in a fixed order. A list getter
 * creates its element when it is missing, so calling it only for that effect, as with Get_Campos,
 * leaves an empty element at that point.
 */
#include <gtest/gtest.h>

#include "documents/catalogues/articulos.h"
#include "documents/catalogues/articulos_kit.h"
#include "documents/catalogues/clientes.h"
#include "platform/xml/xml_error.h"

namespace tarv::documents::catalogues {
namespace {

// Elements are touched in the order IdMicrosip, Nombre, Clave, Campos, Claves, Componentes, and
// the expected text follows exactly that sequence.
TEST(ArticulosTest, BuildsAnArticleInTheOrderOfTouch) {
  xml::Document doc;
  doc.SetText("<Articulos></Articulos>");
  Articulos::TXMLArticuloType articulo = Articulos::GetArticulos(doc).Add();
  articulo.Set_IdMicrosip(15);
  articulo.Set_Nombre("Tornillo");
  articulo.Set_Clave("T-1");  // the article's own key, not an item of Claves
  // Called only for its side effect: the empty Campos element is appended here, between Clave and
  // Claves.
  articulo.Get_Campos();
  // Get_Claves creates the list on first use. The new Clave item sits inside Claves, so Get_Clave
  // further down still reads the direct child T-1.
  Articulos::TXMLClaveType clave = articulo.Get_Claves().Add();
  clave.Set_RolClave("Proveedor");
  clave.Set_ClaveAlterna("P-9");
  Articulos::TXMLComponenteType componente = articulo.Get_Componentes().Add();
  // In this unit ArticuloID and Unidades take strings, unlike the integer ArticuloID of
  // Articulos_kit below.
  componente.Set_ArticuloID("7");
  componente.Set_Unidades("2");
  EXPECT_EQ(
      doc.Text(),
      "<Articulos><Articulo><IdMicrosip>15</IdMicrosip><Nombre>Tornillo</Nombre><Clave>T-1</Clave>"
      "<Campos></Campos><Claves><Clave><RolClave>Proveedor</RolClave><ClaveAlterna>P-9</ClaveAlterna>"
      "</Clave></Claves><Componentes><Componente><ArticuloID>7</ArticuloID><Unidades>2</Unidades>"
      "</Componente></Componentes></Articulo></Articulos>");
  EXPECT_EQ(articulo.Get_Clave(), "T-1");
  // The article's own Clave is not counted as a list item; only the one Clave inside Claves is.
  EXPECT_EQ(articulo.Get_Claves().Count(), 1);
}

// Set_Seleccionado with an empty string still writes an empty element, so an empty selection is
// stored rather than left out.
TEST(ArticulosTest, ListFieldCarriesItsEntriesAndTheChosenOne) {
  xml::Document doc;
  Articulos::TXMLCampoType campo = Articulos::GetArticulos(doc).Add().Get_Campos().Add();
  campo.Set_Tipo("Lista");
  campo.Set_Nombre("Color");
  // Items added through valores appear under this Campo in the document and can be read back by
  // index.
  Articulos::TXMLValoresType valores = campo.Get_Valores();
  valores.Add().Set_Atri("Rojo");
  valores.Add().Set_Atri("Azul");
  campo.Set_Seleccionado("");
  EXPECT_EQ(
      doc.Text(),
      "<Articulos><Articulo><Campos><Campo><Tipo>Lista</Tipo><Nombre>Color</Nombre><Valores>"
      "<ValorLista><Atri>Rojo</Atri></ValorLista><ValorLista><Atri>Azul</Atri></ValorLista></Valores>"
      "<Seleccionado></Seleccionado></Campo></Campos></Articulo></Articulos>");
  EXPECT_EQ(valores.Get_ValorLista(1).Get_Atri(), "Azul");
}

// Each Add appends a new Articulo rather than reusing the last one, so indices 0 and 1 hold
// IdMicrosip 1 and 2.
TEST(ArticulosTest, TwoAddsGiveTwoSiblingItems) {
  xml::Document doc;
  Articulos::TXMLArticulosType articulos = Articulos::GetArticulos(doc);
  articulos.Add().Set_IdMicrosip(1);
  articulos.Add().Set_IdMicrosip(2);
  EXPECT_EQ(doc.Text(),
            "<Articulos><Articulo><IdMicrosip>1</IdMicrosip></Articulo>"
            "<Articulo><IdMicrosip>2</IdMicrosip></Articulo></Articulos>");
  EXPECT_EQ(articulos.Get_Articulo(1).Get_IdMicrosip(), 2);
}

// In the article test Campos was touched before Claves. Here the calls run the other way, and so
// does the text.
TEST(ClientesTest, KeysBeforeFreeFieldsWhenTouchedSo) {
  xml::Document doc;
  doc.SetText("<Clientes></Clientes>");
  Clientes::TXMLClienteType cliente = Clientes::GetClientes(doc).Add();
  cliente.Set_IdMicrosip(3);
  cliente.Set_Contacto_uno("Ana");
  cliente.Get_Claves().Add().Set_RolClave("C-3");
  cliente.Get_Campos();
  EXPECT_EQ(
      doc.Text(),
      "<Clientes><Cliente><IdMicrosip>3</IdMicrosip><Contacto_uno>Ana</Contacto_uno>"
      "<Claves><Clave><RolClave>C-3</RolClave></Clave></Claves><Campos></Campos></Cliente></Clientes>");
}

// In the kit unit ArticuloID takes and returns an int, written with its sign as -7, while Unidades
// stays a string that accepts non-numeric text such as x.
TEST(Articulos_kitTest, ComponentArticleIdIsAnInteger) {
  xml::Document doc;
  Articulos_kit::TXMLArticulo_kitType kit = Articulos_kit::GetArticulos_kit(doc).Add();
  kit.Set_Rol("J");
  Articulos_kit::TXMLComponenteType componente = kit.Get_Componentes().Add();
  componente.Set_ArticuloID(-7);
  EXPECT_EQ(componente.Get_ArticuloID(), -7);
  componente.Set_Unidades("x");
  EXPECT_EQ(
      doc.Text(),
      "<Articulos_kit><Articulo_kit><Rol>J</Rol><Componentes><Componente><ArticuloID>-7</ArticuloID>"
      "<Unidades>x</Unidades></Componente></Componentes></Articulo_kit></Articulos_kit>");
}

// The two article root functions refuse a Clientes root, while GetClientes accepts it and reads
// zero items.
TEST(RootFunctionsTest, RefuseTheRootOfAnotherUnit) {
  xml::Document doc;
  doc.SetText("<Clientes></Clientes>");
  EXPECT_THROW(Articulos::GetArticulos(doc), xml::XmlError);
  EXPECT_THROW(Articulos_kit::GetArticulos_kit(doc), xml::XmlError);
  EXPECT_EQ(Clientes::GetClientes(doc).Count(), 0);
}

}  // namespace
}  // namespace tarv::documents::catalogues
