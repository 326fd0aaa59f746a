/*
 * Exercises the XML binding classes of the update documents against an xml::Document. Each GetX
 * call yields the collection under the document's root. It creates that root when the document is
 * empty and throws xml::XmlError when the root is another element. Add, Insert and AddChild make
 * entry elements, and setters create child elements in the order they are first called, rewriting
 * the text of an existing one after that. A getter of a child that is not there appends it empty
 * first.
 */
#include <string>

#include <gtest/gtest.h>

#include "documents/updates/almacenes.h"
#include "documents/updates/exi_consolidada_art.h"
#include "documents/updates/lprecios.h"
#include "documents/updates/pedidos.h"
#include "documents/updates/ventas_mostrador.h"
#include "platform/xml/xml_error.h"

namespace tarv::documents::updates {
namespace {

// Starting from an existing empty root, the call order of the setters decides the child order:
// Folio was set first, so it stands first.
TEST(PedidosTest, OneOrderWithFolioThenStatus) {
  xml::Document doc;
  doc.SetText("<Pedidos></Pedidos>");
  Pedidos::TXMLPedidosType pedidos = Pedidos::GetPedidos(doc);
  EXPECT_EQ(pedidos.Count(), 0);
  Pedidos::TXMLPedidoType pedido = pedidos.Add();
  pedido.Set_Folio("A00000015");
  pedido.Set_Estatus("S");
  EXPECT_EQ(doc.Text(),
            "<Pedidos><Pedido><Folio>A00000015</Folio><Estatus>S</Estatus></Pedido></Pedidos>");
}

// With no SetText, GetPedidos makes the root itself, and setting Estatus before Folio reverses the
// order of the test above.
TEST(PedidosTest, StatusSetFirstStandsFirst) {
  xml::Document doc;
  Pedidos::TXMLPedidoType pedido = Pedidos::GetPedidos(doc).Add();
  pedido.Set_Estatus("P");
  pedido.Set_Folio("F");
  EXPECT_EQ(doc.Text(), "<Pedidos><Pedido><Estatus>P</Estatus><Folio>F</Folio></Pedido></Pedidos>");
}

TEST(LPreciosTest, EmptyDocumentGetsItsRootAndNamesAreSetOnce) {
  xml::Document doc;
  LPrecios::TXMLPrecioType precio = LPrecios::GetPrecios(doc).Add();
  precio.Set_IdMicrosip(0);
  precio.Set_Nombre("uno");
  // The second set replaces the text of the one Nombre element; no second Nombre appears in the
  // output.
  precio.Set_Nombre("dos");
  precio.Set_Cantidad("12.5");
  EXPECT_EQ(
      doc.Text(),
      "<Precios><Precio><IdMicrosip>0</IdMicrosip><Nombre>dos</Nombre><Cantidad>12.5</Cantidad>"
      "</Precio></Precios>");
}

TEST(ExiConsolidadaArtTest, RootOfAnotherUnitIsNotSupported) {
  xml::Document doc;
  doc.SetText("<Precios></Precios>");
  try {
    ExiConsolidadaArt::GetConsolidados(doc);
    FAIL() << "accepted the root Precios";
  } catch (const xml::XmlError& e) {
    EXPECT_STREQ(e.what(), "Interface not supported");
  }
}

TEST(ExiConsolidadaArtTest, ReadingAFreshIdAppendsItAndFails) {
  xml::Document doc;
  ExiConsolidadaArt::TXMLConsolidadoType consolidado =
      ExiConsolidadaArt::GetConsolidados(doc).Add();
  // The missing IdMicrosip is appended empty, and empty text is no integer, so the read throws;
  // Set_IdMicrosip then writes into that same element.
  EXPECT_THROW(consolidado.Get_IdMicrosip(), xml::XmlError);
  EXPECT_EQ(doc.Text(),
            "<Consolidados><Consolidado><IdMicrosip></IdMicrosip></Consolidado></Consolidados>");
  consolidado.Set_IdMicrosip(-5);
  EXPECT_EQ(consolidado.Get_IdMicrosip(), -5);
}

TEST(Ventas_MostradorTest, HeaderThenLinesAndTheHeaderIsFoundAgain) {
  xml::Document doc;
  doc.SetText("<VentasMostrador></VentasMostrador>");
  Ventas_Mostrador::TXMLVentaMostradorType venta = Ventas_Mostrador::GetVentasMostrador(doc).Add();
  // Get_Encabezado finds the element made by the previous call, so both fields end up in one
  // Encabezado.
  venta.Get_Encabezado().Set_ClaveCliente("C1");
  venta.Get_Encabezado().Set_Moneda("Pesos");
  Ventas_Mostrador::TXMLDetallesType detalles = venta.Get_Detalles();
  detalles.AddChild("Detalle", 0);
  detalles.Get_Detalle(0).Set_Rol("N");
  detalles.Add().Set_Rol("J");
  // Insert(0) goes before the two existing entries, so the indices shift: 0 is "first", 1 is "N",
  // 2 is "J".
  detalles.Insert(0).Set_Rol("first");
  EXPECT_EQ(detalles.Get_Detalle(0).Get_Rol(), "first");
  EXPECT_EQ(detalles.Count(), 3);
  EXPECT_EQ(
      doc.Text(),
      "<VentasMostrador><VentaMostrador><Encabezado><ClaveCliente>C1</ClaveCliente><Moneda>Pesos</Moneda>"
      "</Encabezado><Detalles><Detalle><Rol>first</Rol></Detalle><Detalle><Rol>N</Rol></Detalle>"
      "<Detalle><Rol>J</Rol></Detalle></Detalles></VentaMostrador></VentasMostrador>");
}

TEST(AlmacenesTest, PostalCodeIsAnInteger) {
  xml::Document doc;
  Almacenes::TXMLAlmacenType almacen = Almacenes::GetAlmacenes(doc).Add();
  almacen.Set_Nombre("Central");
  almacen.Set_CodigoPostal(64000);
  EXPECT_EQ(almacen.Get_CodigoPostal(), 64000);
  EXPECT_EQ(
      doc.Text(),
      "<Almacenes><Almacen><Nombre>Central</Nombre><CodigoPostal>64000</CodigoPostal></Almacen></Almacenes>");
}

}  // namespace
}  // namespace tarv::documents::updates
