/*
 * Tests the catalogues whose items carry only a Nombre. Each catalogue is described by its root
 * tag, its item tag and a writer built from its root function, so one table runs the same checks
 * over all eight of them. The writer opens the root through the root function, adds one item per
 * name and returns the count, and each test compares the document text byte for byte. Other tests
 * cover a root function given another catalogue's root, ordering with Add and Insert(0), a setter
 * called twice, and the warehouse catalogue, whose elements are expected in the order the setters
 * are called.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documents/catalogues/catalogos.h"
#include "platform/xml/xml_error.h"

namespace tarv::documents::catalogues {
namespace {

// One catalogue with a name per item: its root and item tags, and a writer
// that opens the root of a document and adds one item per name.
struct NameCatalogue {
  // Tag of the document element that the root function creates on an empty document, and the tag
  // it must find otherwise.
  std::string root;
  // Tag of each child the root's Add creates; the expected text is built from it.
  std::string item;
  // Takes the document and the names to add in order; the names may be empty, which adds nothing.
  std::function<int(xml::Document&, const std::vector<std::string>&)>
      add_names;  // returns the item count
};

// Turns a catalogue's root function into an add_names writer. Root is deduced from the function
// pointer's return type, so each catalogue's own root wrapper is used without being named here.
template <class Root>
std::function<int(xml::Document&, const std::vector<std::string>&)> Writer(
    Root (*open)(xml::Document&)) {
  // The function pointer is captured by value, so the lambda stays valid after Writer returns.
  return [open](xml::Document& doc, const std::vector<std::string>& names) {
    // The root function runs first, so it creates the root on an empty document or throws XmlError
    // on a foreign root before any item is added.
    Root root = open(doc);
    for (const std::string& name : names) root.Add().Set_Nombre(name);
    // Count is read after the adds, so it also includes items that were already in the document.
    return root.Count();
  };
}

// Lists the eight catalogues. Their order matters to the foreign-root test, which pairs each entry
// with the one after it.
std::vector<NameCatalogue> NameCatalogues() {
  return {
      {"TiposClientes", "TipoCliente", Writer(&TiposClientes::GetTiposClientes)},
      {"ZonasClientes", "ZonaCliente", Writer(&ZonasClientes::GetZonasClientes)},
      {"ViasEmbarque", "ViaEmbarque", Writer(&ViasEmbarque::GetViasEmbarque)},
      {"Cobradores", "Cobrador", Writer(&Cobradores::GetCobradores)},
      {"Vendedores", "Vendedor", Writer(&Vendedores::GetVendedores)},
      {"CondicionesPago", "CondicionPago", Writer(&CondicionesPago::GetCondicionesPago)},
      {"Monedas", "Moneda", Writer(&Monedas::GetMonedas)},
      {"ListasPrecio", "ListaPrecio", Writer(&ListasPrecio::GetListasPrecio)},
  };
}

// On an empty document the writer must create the root and two items. For Monedas the expected
// text is
// <Monedas><Moneda><Nombre>Uno</Nombre></Moneda><Moneda><Nombre>Dos</Nombre></Moneda></Monedas>,
// with no declaration and no whitespace.
TEST(CatalogosTest, EachNameCatalogueWritesItsOwnRootAndItems) {
  for (const NameCatalogue& catalogue : NameCatalogues()) {
    // Puts the catalogue's root in every failure message, since the one test body runs eight
    // times.
    SCOPED_TRACE(catalogue.root);
    xml::Document doc;
    EXPECT_EQ(catalogue.add_names(doc, {"Uno", "Dos"}), 2);
    const std::string item = "<" + catalogue.item + "><Nombre>";
    const std::string end = "</Nombre></" + catalogue.item + ">";
    EXPECT_EQ(doc.Text(), "<" + catalogue.root + ">" + item + "Uno" + end + item + "Dos" + end +
                              "</" + catalogue.root + ">");
  }
}

// An empty root that already exists is reused, not refused, and adding no names leaves the count
// at 0.
TEST(CatalogosTest, AnEmptyRootGivesNoItems) {
  for (const NameCatalogue& catalogue : NameCatalogues()) {
    SCOPED_TRACE(catalogue.root);
    xml::Document doc;
    doc.SetText("<" + catalogue.root + "></" + catalogue.root + ">");
    EXPECT_EQ(catalogue.add_names(doc, {}), 0);
  }
}

// The index (i + 1) % size wraps around, so the last entry, ListasPrecio, is checked against
// TiposClientes, and every root function meets a root it does not own.
TEST(CatalogosTest, EachRootFunctionRefusesTheRootOfTheNextUnit) {
  const std::vector<NameCatalogue> catalogues = NameCatalogues();
  for (std::size_t i = 0; i < catalogues.size(); ++i) {
    const NameCatalogue& other = catalogues[(i + 1) % catalogues.size()];
    SCOPED_TRACE(catalogues[i].root);
    xml::Document doc;
    doc.SetText("<" + other.root + "></" + other.root + ">");
    EXPECT_THROW(catalogues[i].add_names(doc, {}), xml::XmlError);
  }
  // Almacenes is not in the table because its items carry more than a name, so it gets the same
  // check here with a Monedas root.
  xml::Document warehouses;
  warehouses.SetText("<Monedas></Monedas>");
  EXPECT_THROW(Almacenes::GetAlmacenes(warehouses), xml::XmlError);
}

// The document starts with A, B and C. Add gives A B C D, and Insert(0) then gives Z A B C D, so
// index 0 reads Z and index 4 reads D.
TEST(CatalogosTest, AddAppendsAndInsertAtZeroPutsFirst) {
  xml::Document doc;
  doc.SetText(
      "<Monedas><Moneda><Nombre>A</Nombre></Moneda><Moneda><Nombre>B</Nombre></Moneda>"
      "<Moneda><Nombre>C</Nombre></Moneda></Monedas>");
  Monedas::TXMLMonedasType monedas = Monedas::GetMonedas(doc);
  monedas.Add().Set_Nombre("D");
  monedas.Insert(0).Set_Nombre("Z");
  // ASSERT rather than EXPECT, so the indexed reads below only run once five items are known to
  // exist.
  ASSERT_EQ(monedas.Count(), 5);
  EXPECT_EQ(monedas.Get_Moneda(0).Get_Nombre(), "Z");
  EXPECT_EQ(monedas.Get_Moneda(4).Get_Nombre(), "D");
}

// The second Set_Nombre replaces the text of the existing Nombre element instead of adding
// another, so only Luis remains.
TEST(CatalogosTest, SettingANameTwiceKeepsOneElement) {
  xml::Document doc;
  Vendedores::TXMLVendedorType vendedor = Vendedores::GetVendedores(doc).Add();
  vendedor.Set_Nombre("Ana");
  vendedor.Set_Nombre("Luis");
  EXPECT_EQ(doc.Text(), "<Vendedores><Vendedor><Nombre>Luis</Nombre></Vendedor></Vendedores>");
}

// Nine setters are called, and the expected text lists the elements in that same call order. The
// integer setter writes 15 as its decimal text.
TEST(CatalogosTest, WarehouseElementsStandInTheOrderSet) {
  xml::Document doc;
  Almacenes::TXMLAlmacenType almacen = Almacenes::GetAlmacenes(doc).Add();
  almacen.Set_IdMicrosip(15);
  almacen.Set_Nombre("General");
  almacen.Set_Clave("GRAL");
  almacen.Set_Direccion("Calle 1");
  almacen.Set_Colonia("Centro");
  almacen.Set_Municipio("Guadalajara");
  almacen.Set_Estado("Jalisco");
  almacen.Set_Pais("México");
  almacen.Set_CodigoPostal("44100");
  EXPECT_EQ(
      doc.Text(),
      "<Almacenes><Almacen><IdMicrosip>15</IdMicrosip><Nombre>General</Nombre><Clave>GRAL</Clave>"
      "<Direccion>Calle 1</Direccion><Colonia>Centro</Colonia><Municipio>Guadalajara</Municipio>"
      "<Estado>Jalisco</Estado><Pais>México</Pais><CodigoPostal>44100</CodigoPostal></Almacen></Almacenes>");
  // Reads back through the typed getters: IdMicrosip returns an int, while CodigoPostal stays the
  // string 44100.
  EXPECT_EQ(almacen.Get_IdMicrosip(), 15);
  EXPECT_EQ(almacen.Get_CodigoPostal(), "44100");
}

}  // namespace
}  // namespace tarv::documents::catalogues
