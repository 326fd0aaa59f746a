// The inbound documents read as the platform sends them: every getter, the
// missing-element rule, the strict integer, item counting, foreign roots, the
// encoding rule and entity safety.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "documents/inbound/cliente_xml.h"
#include "documents/inbound/consulta_articulos_xml.h"
#include "documents/inbound/pedidos_xml.h"
#include "platform/xml/document.h"
#include "platform/xml/node_count.h"
#include "platform/xml/xml_error.h"

namespace tarv::documents::inbound {
namespace {

using ::testing::HasSubstr;

// One order that contains every element the getters read. It includes a customer free field with
// two list values and a selection, a header free field, an escaped ampersand in Descripcion, a
// SucursalID of 12, and two detail lines, the second of which holds only its name.
constexpr char kFullOrder[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Pedidos><NuevoPedido>"
    "<Cliente><Nombre>Ferretería Sol</Nombre><RFC>FSO010101AA1</RFC><Clave>C-77</Clave>"
    "<Estatus>A</Estatus><TipoCliente>Mostrador</TipoCliente><Zona>Centro</Zona><Calle>Hidalgo</Calle>"
    "<NumInt>2</NumInt><NumExt>10</NumExt><Colonia>Centro</Colonia><Poblacion>Tonalá</Poblacion>"
    "<Referencia>Esquina</Referencia><Ciudad>Guadalajara</Ciudad><Estado>Jalisco</Estado>"
    "<Pais>México</Pais><Telefono1>331</Telefono1><Telefono2>332</Telefono2><Fax>333</Fax>"
    "<Email>a@b.mx</Email><Moneda>Pesos</Moneda><CondicionPago>Contado</CondicionPago>"
    "<Vendedor>Ana</Vendedor><Cobrador>Carlos</Cobrador><LimiteCredito>1500.5</LimiteCredito>"
    "<CodigoPostal>44100</CodigoPostal><ViaEmbarque>Paquetería</ViaEmbarque>"
    "<Contacto1>Luis</Contacto1><Contacto2>Marta</Contacto2><Notas>n</Notas>"
    "<Campos><Campo><Tipo>Texto</Tipo><Nombre>Giro</Nombre><Valor>Ferretería</Valor>"
    "<Valores><ValorLista><Atri>Uno</Atri></ValorLista><ValorLista><Atri>Dos</Atri></ValorLista></Valores>"
    "<Seleccionado>Dos</Seleccionado></Campo></Campos></Cliente>"
    "<Encabezado><NombreCuenta>Cuenta</NombreCuenta><Moneda>Pesos</Moneda>"
    "<FechaEntrega>24/12/2026</FechaEntrega><OrdenCompra>OC-1</OrdenCompra>"
    "<CondicionPago>Contado</CondicionPago><Descripcion>Pedido &amp; más</Descripcion>"
    "<DirEnvio>Calle 1</DirEnvio><ViaEmbarque>Paquetería</ViaEmbarque><Almacen>Almacén General</Almacen>"
    "<Vendedor>Ana</Vendedor><FolioTarvCotizacion>COT-9</FolioTarvCotizacion><Folio>W-1</Folio>"
    "<Asignacion>VENTAS</Asignacion><SucursalID>12</SucursalID>"
    "<Campos><Campo><Tipo>Numerico</Tipo><Nombre>Costo</Nombre><Valor>99.5</Valor></Campo></Campos>"
    "</Encabezado>"
    "<Detalles><Detalle><NombreArticulo>Martillo</NombreArticulo><Notas>uno[SALTO_LINEA]dos</Notas>"
    "<Unidades>2</Unidades><Precio>150</Precio><Descuento>5</Descuento><Importe>285</Importe>"
    "<DescuentoExtra>0</DescuentoExtra></Detalle>"
    "<Detalle><NombreArticulo>Desarmador</NombreArticulo></Detalle></Detalles>"
    "</NuevoPedido></Pedidos>";

// Each getter result is paired with its expected value in a table, so every mismatch is reported
// and checking does not stop at the first one.
TEST(PedidosXml, FullDocumentReadsThroughEveryGetter) {
  xml::Document doc;
  doc.SetText(kFullOrder);
  const auto pedidos = Pedidos_XML::GetPedidos(doc);
  // Guards the fixed index 0 below; without exactly one NuevoPedido, the later reads would throw
  // instead of failing cleanly.
  ASSERT_EQ(pedidos.Count(), 1);
  const auto pedido = pedidos.Get_NuevoPedido(0);

  const auto cliente = pedido.Get_Cliente();
  const std::vector<std::pair<std::string, std::string>> customer = {
      {cliente.Get_Nombre(), "Ferretería Sol"},
      {cliente.Get_RFC(), "FSO010101AA1"},
      {cliente.Get_Clave(), "C-77"},
      {cliente.Get_Estatus(), "A"},
      {cliente.Get_TipoCliente(), "Mostrador"},
      {cliente.Get_Zona(), "Centro"},
      {cliente.Get_Calle(), "Hidalgo"},
      {cliente.Get_NumInt(), "2"},
      {cliente.Get_NumExt(), "10"},
      {cliente.Get_Colonia(), "Centro"},
      {cliente.Get_Poblacion(), "Tonalá"},
      {cliente.Get_Referencia(), "Esquina"},
      {cliente.Get_Ciudad(), "Guadalajara"},
      {cliente.Get_Estado(), "Jalisco"},
      {cliente.Get_Pais(), "México"},
      {cliente.Get_Telefono1(), "331"},
      {cliente.Get_Telefono2(), "332"},
      {cliente.Get_Fax(), "333"},
      {cliente.Get_Email(), "a@b.mx"},
      {cliente.Get_Moneda(), "Pesos"},
      {cliente.Get_CondicionPago(), "Contado"},
      {cliente.Get_Vendedor(), "Ana"},
      {cliente.Get_Cobrador(), "Carlos"},
      {cliente.Get_LimiteCredito(), "1500.5"},
      {cliente.Get_CodigoPostal(), "44100"},
      {cliente.Get_ViaEmbarque(), "Paquetería"},
      {cliente.Get_Contacto1(), "Luis"},
      {cliente.Get_Contacto2(), "Marta"},
      {cliente.Get_Notas(), "n"}};
  // Each failure prints both strings but not which getter produced them.
  for (const auto& [read, expected] : customer) EXPECT_EQ(read, expected);

  // Get_Campos is called twice, once here and once in the Count check, and both calls must reach
  // the same Campos element.
  const auto campo = cliente.Get_Campos().Get_Campo(0);
  EXPECT_EQ(cliente.Get_Campos().Count(), 1);
  EXPECT_EQ(campo.Get_Tipo(), "Texto");
  EXPECT_EQ(campo.Get_Nombre(), "Giro");
  EXPECT_EQ(campo.Get_Valor(), "Ferretería");
  EXPECT_EQ(campo.Get_Seleccionado(), "Dos");
  ASSERT_EQ(campo.Get_Valores().Count(), 2);
  // The value list is indexed on its own: entry 1 is Dos, which is also the selected value.
  EXPECT_EQ(campo.Get_Valores().Get_ValorLista(1).Get_Atri(), "Dos");

  const auto encabezado = pedido.Get_Encabezado();
  // Descripcion is expected as Pedido & más, so the getters return text with entities already
  // resolved, not the raw &amp;.
  const std::vector<std::pair<std::string, std::string>> header = {
      {encabezado.Get_NombreCuenta(), "Cuenta"},
      {encabezado.Get_Moneda(), "Pesos"},
      {encabezado.Get_FechaEntrega(), "24/12/2026"},
      {encabezado.Get_OrdenCompra(), "OC-1"},
      {encabezado.Get_CondicionPago(), "Contado"},
      {encabezado.Get_Descripcion(), "Pedido & más"},
      {encabezado.Get_DirEnvio(), "Calle 1"},
      {encabezado.Get_ViaEmbarque(), "Paquetería"},
      {encabezado.Get_Almacen(), "Almacén General"},
      {encabezado.Get_Vendedor(), "Ana"},
      {encabezado.Get_FolioTarvCotizacion(), "COT-9"},
      {encabezado.Get_Folio(), "W-1"},
      {encabezado.Get_Asignacion(), "VENTAS"}};
  for (const auto& [read, expected] : header) EXPECT_EQ(read, expected);
  // SucursalID is the only header value read as an int; all the others are strings.
  EXPECT_EQ(encabezado.Get_SucursalID(), 12);
  // The header's free field is read separately from the customer's, so the two Campos lists stay
  // distinct.
  EXPECT_EQ(encabezado.Get_Campos().Get_Campo(0).Get_Valor(), "99.5");

  const auto detalles = pedido.Get_Detalles();
  ASSERT_EQ(detalles.Count(), 2);
  const auto linea = detalles.Get_Detalle(0);
  EXPECT_EQ(linea.Get_NombreArticulo(), "Martillo");
  // The [SALTO_LINEA] marker comes back exactly as written; the getter does not turn it into a
  // line break.
  EXPECT_EQ(linea.Get_Notas(), "uno[SALTO_LINEA]dos");
  EXPECT_EQ(linea.Get_Unidades(), "2");
  EXPECT_EQ(linea.Get_Precio(), "150");
  EXPECT_EQ(linea.Get_Descuento(), "5");
  EXPECT_EQ(linea.Get_Importe(), "285");
  EXPECT_EQ(linea.Get_DescuentoExtra(), "0");
  // The second line has no Precio element, and a missing element reads as an empty string rather
  // than throwing.
  EXPECT_EQ(detalles.Get_Detalle(1).Get_Precio(), "");
  // Index 2 is one past the two items, and reading it throws XmlError instead of returning an
  // empty item.
  EXPECT_THROW(detalles.Get_Detalle(2), xml::XmlError);
}

// Reading changes the document: each getter that finds its element missing appends an empty one at
// the end of the parent, in call order. The text therefore gains Nombre and Campos in Cliente,
// plus a new Encabezado holding Folio, and Detalles. Names are matched case-sensitively, so the
// lowercase clave with x is neither read as Clave nor moved.
TEST(PedidosXml, MissingAndEmptyElementsBothReadEmptyAndMissingOnesAreAppended) {
  xml::Document doc;
  doc.SetText(
      "<Pedidos><NuevoPedido><Cliente><Clave></Clave><clave>x</clave></Cliente></NuevoPedido></Pedidos>");
  const auto pedido = Pedidos_XML::GetPedidos(doc).Get_NuevoPedido(0);
  // Clave exists and is empty, so it reads as empty without adding a second element.
  EXPECT_EQ(pedido.Get_Cliente().Get_Clave(), "");
  EXPECT_EQ(pedido.Get_Cliente().Get_Nombre(), "");
  EXPECT_EQ(pedido.Get_Encabezado().Get_Folio(), "");
  EXPECT_EQ(pedido.Get_Detalles().Count(), 0);
  EXPECT_EQ(pedido.Get_Cliente().Get_Campos().Count(), 0);
  EXPECT_EQ(
      doc.Text(),
      "<Pedidos><NuevoPedido><Cliente><Clave></Clave><clave>x</clave><Nombre></Nombre><Campos></Campos>"
      "</Cliente><Encabezado><Folio></Folio></Encabezado><Detalles></Detalles></NuevoPedido></Pedidos>");
}

// When an element appears twice, the getter takes the first one in document order.
TEST(PedidosXml, TheFirstOfTwoElementsCounts) {
  xml::Document doc;
  doc.SetText(
      "<Pedidos><NuevoPedido><Cliente><Clave>uno</Clave><Clave>dos</Clave></Cliente></NuevoPedido></Pedidos>");
  EXPECT_EQ(Pedidos_XML::GetPedidos(doc).Get_NuevoPedido(0).Get_Cliente().Get_Clave(), "uno");
}

// Each case places one element, or nothing, inside an Encabezado. Only whole signed decimal text
// within int range is read. Empty, non-numeric, fractional, trailing-garbage and too-large text
// all throw, since 99999999999 is larger than a 32-bit int can hold.
TEST(PedidosXml, SucursalIdIsAStrictInteger) {
  struct Case {
    const char* element;
    bool reads;
    int value;
  };
  // The case with an empty string leaves SucursalID out entirely. Unlike the text getters, which
  // read a missing element as empty, the integer getter throws.
  const Case cases[] = {
      {"<SucursalID>12</SucursalID>", true, 12},
      {"<SucursalID>-3</SucursalID>", true, -3},
      {"<SucursalID></SucursalID>", false, 0},
      {"", false, 0},
      {"<SucursalID>abc</SucursalID>", false, 0},
      {"<SucursalID>1.5</SucursalID>", false, 0},
      {"<SucursalID>12abc</SucursalID>", false, 0},
      {"<SucursalID>99999999999</SucursalID>", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    xml::Document doc;
    doc.SetText(std::string("<Pedidos><NuevoPedido><Encabezado>") + c.element +
                "</Encabezado></NuevoPedido></Pedidos>");
    const auto encabezado = Pedidos_XML::GetPedidos(doc).Get_NuevoPedido(0).Get_Encabezado();
    if (c.reads) {
      EXPECT_EQ(encabezado.Get_SucursalID(), c.value);
    } else {
      EXPECT_THROW(encabezado.Get_SucursalID(), xml::XmlError);
    }
  }
}

// A text getter refuses an element that holds a child element, and the error message must contain
// the phrase single text node.
TEST(PedidosXml, AnElementHoldingElementsIsNotText) {
  xml::Document doc;
  doc.SetText(
      "<Pedidos><NuevoPedido><Cliente><Nombre><b>x</b></Nombre></Cliente></NuevoPedido></Pedidos>");
  const auto cliente = Pedidos_XML::GetPedidos(doc).Get_NuevoPedido(0).Get_Cliente();
  try {
    cliente.Get_Nombre();
    // Reached only if Get_Nombre returned normally; FAIL then ends the test.
    FAIL() << "a text getter read an element holding elements";
  } catch (const xml::XmlError& e) {
    EXPECT_THAT(e.what(), HasSubstr("single text node"));
  }
}

// Counting and indexing skip comments, text and elements with other names. The root holds two
// NuevoPedido among a comment, Otro and a text run, and the second order's Detalles holds two
// Detalle among Linea and a comment.
TEST(PedidosXml, OnlyItemElementsAreCounted) {
  xml::Document doc;
  doc.SetText(
      "<Pedidos><!-- lote 4 --><NuevoPedido/><Otro/>texto<NuevoPedido>"
      "<Detalles><Detalle/><Linea/><!-- c --><Detalle/></Detalles></NuevoPedido></Pedidos>");
  const auto pedidos = Pedidos_XML::GetPedidos(doc);
  EXPECT_EQ(pedidos.Count(), 2);
  EXPECT_EQ(pedidos.Get_NuevoPedido(1).Get_Detalles().Count(), 2);
  // Index 2 fails because only NuevoPedido elements are indexed, even though the root has more
  // children than that.
  EXPECT_THROW(pedidos.Get_NuevoPedido(2), xml::XmlError);
}

// In each case the root function chosen by which gets a root that belongs to another unit. The
// message must equal Interface not supported exactly, not just contain it.
TEST(InboundDocuments, AForeignRootIsNotSupported) {
  struct Case {
    const char* text;
    int which;  // 0 Pedidos, 1 Clientes, 2 Articulos
  };
  const Case cases[] = {
      {"<Clientes/>", 0}, {"<Pedidos/>", 1}, {"<Clientes><Cliente/></Clientes>", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    xml::Document doc;
    doc.SetText(c.text);
    try {
      if (c.which == 0) Pedidos_XML::GetPedidos(doc);
      if (c.which == 1) Cliente_XML::GetClientes(doc);
      if (c.which == 2) ConsultaArticulos_XML::GetArticulos(doc);
      // Reached only when the chosen call returns normally.
      FAIL() << "a foreign root was accepted";
    } catch (const xml::XmlError& e) {
      EXPECT_STREQ(e.what(), "Interface not supported");
    }
  }
}

// The declaration names ISO-8859-1, yet the UTF-8 bytes in this literal are read as UTF-8 and come
// back unchanged. Decoding them as Latin-1 would turn each accented letter into different
// characters.
TEST(InboundDocuments, TextIsReadAsUtf8WhateverTheDeclarationSays) {
  xml::Document doc;
  doc.SetText(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Clientes><Cliente><Nombre>Peña Ñandú</Nombre>"
      "</Cliente></Clientes>");
  EXPECT_EQ(Cliente_XML::GetClientes(doc).Get_Cliente(0).Get_Nombre(), "Peña Ñandú");
}

// The internal subset declares lol1 through lol9, each made of ten references to the level below,
// so lol9 would expand to 10^9 copies of lol. It also declares xxe as an external entity with a
// file system identifier. Both uses must be refused as references to undeclared entities, not
// expanded.
TEST(InboundDocuments, EntitiesOfADocumentTypeAreNeverExpanded) {
  std::string text = "<?xml version=\"1.0\"?><!DOCTYPE Clientes [<!ENTITY lol \"lol\">";
  text += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
  // Levels 2 to 9 are built in a loop, and each body is ten references to the previous level.
  for (int level = 2; level <= 9; ++level) {
    const std::string previous = "&lol" + std::to_string(level - 1) + ";";
    std::string body;
    for (int i = 0; i < 10; ++i) body += previous;
    text += "<!ENTITY lol" + std::to_string(level) + " \"" + body + "\">";
  }
  text += "<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>";
  // Each entity use gets its own document, so the two kinds are checked apart.
  for (const char* element : {"<Nombre>&lol9;</Nombre>", "<Notas>&xxe;</Notas>"}) {
    xml::Document doc;
    try {
      doc.SetText(text + "<Clientes><Cliente>" + element + "</Cliente></Clientes>");
      // ADD_FAILURE rather than FAIL, so the loop still goes on to the second element after an
      // accepted one.
      ADD_FAILURE() << "accepted: " << element;
    } catch (const xml::XmlError& e) {
      EXPECT_THAT(e.what(), HasSubstr("XML parse error: Reference to an undeclared entity"))
          << element;
    }
  }
}

// Documents that are not well-formed, each built around the valid document `root`: two document
// elements, text after it, an undeclared entity in one of its texts.
std::vector<std::string> NotWellFormed(const std::string& root, const std::string& text_element) {
  // Inserts &nope; right after the first match of text_element, which puts it inside that
  // element's text. text_element must occur in root for the position to fall inside it.
  std::string with_entity = root;
  with_entity.insert(with_entity.find(text_element) + text_element.size(), "&nope;");
  // root + root gives two document elements, and root + " fin" leaves text after the document
  // element.
  return {root + root, root + " fin", with_entity};
}

// Each bad text must throw on SetText and leave nothing of it behind, so the root function
// afterwards reads zero items instead of part of the bad text.
TEST(InboundDocuments, TextThatIsNotWellFormedIsAParseError) {
  const std::string pedidos =
      "<Pedidos><NuevoPedido><Cliente><Clave>C-1</Clave></Cliente></NuevoPedido></Pedidos>";
  const std::string clientes = "<Clientes><Cliente><Clave>C-1</Clave></Cliente></Clientes>";
  for (const std::string& text : NotWellFormed(pedidos, "<Clave>")) {
    xml::Document doc;
    EXPECT_THROW(doc.SetText(text), xml::XmlError) << text;
    EXPECT_EQ(Pedidos_XML::GetPedidos(doc).Count(), 0) << text;
  }
  for (const std::string& text : NotWellFormed(clientes, "<Clave>")) {
    xml::Document doc;
    EXPECT_THROW(doc.SetText(text), xml::XmlError) << text;
    EXPECT_EQ(Cliente_XML::GetClientes(doc).Count(), 0) << text;
  }
}

// Free fields as the ERP may define them: `count` fields, each a list of `values` values.
std::string FreeFields(int count, int values) {
  // With count 50 and values 20 this gives 50 Campo elements of 20 ValorLista each, 1,000 list
  // entries per owner. Every field has an empty Valor and selects Valor 1.
  std::string campos = "<Campos>";
  for (int i = 0; i < count; ++i) {
    campos += "<Campo><Tipo>Lista</Tipo><Nombre>Campo libre " + std::to_string(i) +
              "</Nombre><Valor></Valor><Valores>";
    for (int v = 0; v < values; ++v)
      campos += "<ValorLista><Atri>Valor " + std::to_string(v) + "</Atri></ValorLista>";
    campos += "</Valores><Seleccionado>Valor 1</Seleccionado></Campo>";
  }
  return campos + "</Campos>";
}

TEST(PedidosXml, TheLargestOrderIsWellWithinTheNodeBound) {
  // An order of 1,500 lines with every element, and 50 list fields of 20 values each on the
  // customer and on the header, laid out with a line break and indentation before every start tag.
  std::string lines;
  // Every line repeats all the detail elements; only NombreArticulo varies, so item 1499 can be
  // found by its name.
  for (int i = 0; i < 1500; ++i) {
    lines += "<Detalle><NombreArticulo>Artículo de prueba " + std::to_string(i) +
             "</NombreArticulo><Notas>Notas de la línea ========</Notas><Unidades>12.5</Unidades>"
             "<Precio>1234.56</Precio><Descuento>5</Descuento><Importe>14660.4</Importe>"
             "<DescuentoExtra>0</DescuentoExtra></Detalle>";
  }
  std::string order = kFullOrder;
  // Replaces everything from <Detalles> up to, but not including, </Detalles> with the new lines.
  // The two original detail lines are dropped and the closing tag is kept.
  order.replace(order.find("<Detalles>"), order.find("</Detalles>") - order.find("<Detalles>"),
                "<Detalles>" + lines);
  // Searching back from each owner's closing tag finds the last Campos before it, which kFullOrder
  // places just before that tag. The span up to the tag is then replaced by 50 list fields, and
  // find is re-run after each replacement.
  for (const char* owner : {"</Cliente>", "</Encabezado>"}) {
    const std::size_t campos = order.rfind("<Campos>", order.find(owner));
    order.replace(campos, order.find(owner) - campos, FreeFields(50, 20));
  }
  std::string laid_out;
  // Adds a newline and four spaces before each start tag, which adds whitespace text nodes to the
  // count. order[i + 1] stays in range because the text ends in a >.
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == '<' && order[i + 1] != '/') laid_out += "\n    ";
    laid_out += order[i];
  }

  // The counter is given kMaxNodes as its limit. The count must be above 25,000 yet under a third
  // of the bound, which leaves at least three times the headroom.
  const std::size_t nodes = xml::CountNodes(laid_out, xml::kMaxNodes);
  EXPECT_GT(nodes, 25000u);
  EXPECT_LT(nodes * 3, xml::kMaxNodes);
  xml::Document doc;
  // Parsing the laid-out text must succeed, and the last line and the last header field must read
  // back by index.
  doc.SetText(laid_out);
  const auto pedido = Pedidos_XML::GetPedidos(doc).Get_NuevoPedido(0);
  EXPECT_EQ(pedido.Get_Detalles().Count(), 1500);
  EXPECT_EQ(pedido.Get_Detalles().Get_Detalle(1499).Get_NombreArticulo(),
            "Artículo de prueba 1499");
  EXPECT_EQ(pedido.Get_Encabezado().Get_Campos().Get_Campo(49).Get_Nombre(), "Campo libre 49");
}

// Cliente_XML reads Contacto_uno and Contacto_dos only. Contacto1 and Contacto2, the names the
// order document uses, are ignored, so the second customer reads both contacts as empty.
TEST(ClienteXml, ReadsItsOwnContactNamesOnly) {
  xml::Document doc;
  doc.SetText(
      "<Clientes><Cliente><Nombre>A</Nombre><Contacto_uno>Uno</Contacto_uno>"
      "<Contacto1>otro</Contacto1></Cliente><Cliente><Contacto1>x</Contacto1>"
      "<Contacto2>y</Contacto2></Cliente></Clientes>");
  const auto clientes = Cliente_XML::GetClientes(doc);
  ASSERT_EQ(clientes.Count(), 2);
  EXPECT_EQ(clientes.Get_Cliente(0).Get_Contacto_uno(), "Uno");
  EXPECT_EQ(clientes.Get_Cliente(0).Get_Contacto_dos(), "");
  EXPECT_EQ(clientes.Get_Cliente(1).Get_Contacto_uno(), "");
  EXPECT_EQ(clientes.Get_Cliente(1).Get_Contacto_dos(), "");
  // A customer without Campos reads a count of zero.
  EXPECT_EQ(clientes.Get_Cliente(1).Get_Campos().Count(), 0);
}

// Campo items are counted in document order past an Otro sibling, and a field with no Valores list
// reads a count of zero.
TEST(ClienteXml, FreeFieldsReadInDocumentOrder) {
  xml::Document doc;
  doc.SetText(
      "<Clientes><Cliente><Campos><Campo><Tipo>Lista</Tipo><Nombre>Segmento</Nombre>"
      "<Seleccionado>Mayorista</Seleccionado></Campo><Otro/><Campo><Tipo>Fecha</Tipo>"
      "<Valor>01/02/2026</Valor></Campo></Campos></Cliente></Clientes>");
  const auto campos = Cliente_XML::GetClientes(doc).Get_Cliente(0).Get_Campos();
  ASSERT_EQ(campos.Count(), 2);
  EXPECT_EQ(campos.Get_Campo(0).Get_Seleccionado(), "Mayorista");
  EXPECT_EQ(campos.Get_Campo(1).Get_Tipo(), "Fecha");
  EXPECT_EQ(campos.Get_Campo(1).Get_Valor(), "01/02/2026");
  EXPECT_EQ(campos.Get_Campo(1).Get_Valores().Count(), 0);
}

// The second Articulo is empty, and its missing Clave reads as an empty string.
TEST(ConsultaArticulosXml, ReadsEachKey) {
  xml::Document doc;
  doc.SetText("<Articulos><Articulo><Clave>MART-01</Clave></Articulo><Articulo/></Articulos>");
  const auto articulos = ConsultaArticulos_XML::GetArticulos(doc);
  ASSERT_EQ(articulos.Count(), 2);
  EXPECT_EQ(articulos.Get_Articulo(0).Get_Clave(), "MART-01");
  EXPECT_EQ(articulos.Get_Articulo(1).Get_Clave(), "");
}

// On a document with no text, GetClientes creates an empty Clientes root, written without any XML
// declaration.
TEST(InboundDocuments, AnEmptyDocumentGetsItsRoot) {
  xml::Document doc;
  EXPECT_EQ(Cliente_XML::GetClientes(doc).Count(), 0);
  EXPECT_EQ(doc.Text(), "<Clientes></Clientes>");
}

}  // namespace
}  // namespace tarv::documents::inbound
