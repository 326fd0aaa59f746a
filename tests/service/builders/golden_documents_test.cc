// The document of each builder for the test company, byte for byte.
#include <functional>
#include <locale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/service/builders/seeded_company.h"

namespace tarv::service::builders {
namespace {

using Build = std::function<std::string(Builders&, std::string& error)>;

// One case: a name for SCOPED_TRACE, a build that returns the text and sets the error, and the
// text the build must return byte for byte.
struct Golden {
  const char* name;
  Build build;
  std::string expected;  // "@IMAGEN@" stands for the Base64 text of stored picture 1
};

// Each helper binds an id into a Build that calls one builder and passes its Result through
// TextOf, so every case runs and is compared the same way. A failed build gives "" and a non-empty
// error, and both checks in the test catch it.
Build Articulo(int id) {
  return [id](Builders& b, std::string& e) { return TextOf(b.BuildArticulos(id), e); };
}
Build Cliente(int id) {
  return [id](Builders& b, std::string& e) { return TextOf(b.BuildClientes(id), e); };
}
// The id is a price row's, not an article's: Precio(3) reports article 2.
Build Precio(int id) {
  return [id](Builders& b, std::string& e) { return TextOf(b.BuildPrecios(id), e); };
}
// The consolidated document is the article's stock over all warehouses, as a single quantity per
// article.
Build Existencia(int id) {
  return [id](Builders& b, std::string& e) { return TextOf(b.BuildConsolidados(id), e); };
}
// An order document carries only the order's folio and status.
Build Pedido(int id) {
  return [id](Builders& b, std::string& e) { return TextOf(b.BuildPedidos(id), e); };
}
Build Venta(int id) {
  return [id](Builders& b, std::string& e) { return TextOf(b.BuildVentasMostrador(id), e); };
}
// A warehouse gets one element per key, with the other values repeated in each element. A
// warehouse with no key still gets one element, with empty values.
Build Almacen(int id) {
  return [id](Builders& b, std::string& e) { return TextOf(b.BuildAlmacenes(id), e); };
}
// A quote lists its kit lines' components inside the line. Lines reached only as components appear
// as empty Detalle elements.
Build Cotizacion(int id) {
  return [id](Builders& b, std::string& e) { return TextOf(b.BuildCotizaciones(id), e); };
}

// Free fields of the article kind, with the given values.
std::string ArticleFields(const char* color, const char* peso, const char* fecha,
                          const char* importado, const char* temporada) {
  // The article kind always writes its five free fields in this order: text, numeric, date,
  // logical and list, even when no value is stored. A bare article therefore passes five empty
  // strings. The list field always shows both of its entries, and only Seleccionado changes with
  // the stored choice.
  return std::string("<Campos><Campo><Tipo>Texto</Tipo><Nombre>Color</Nombre><Valor>") + color +
         "</Valor></Campo><Campo><Tipo>Numerico</Tipo><Nombre>Peso kg</Nombre><Valor>" + peso +
         "</Valor></Campo><Campo><Tipo>Fecha</Tipo><Nombre>Fecha de alta</Nombre><Valor>" + fecha +
         "</Valor></Campo><Campo><Tipo>Logico</Tipo><Nombre>Importado</Nombre><Valor>" + importado +
         "</Valor></Campo><Campo><Tipo>Lista</Tipo><Nombre>Temporada</Nombre><Valores><ValorLista><Atri>Primavera"
         "</Atri></ValorLista><ValorLista><Atri>Invierno</Atri></ValorLista></Valores><Seleccionado>" +
         temporada + "</Seleccionado></Campo></Campos>";
}

std::vector<Golden> Goldens() {
  return {
      {"article with picture, list-42 price, tax, alternate key and every free field", Articulo(1),
       R"(<Articulos><Articulo><IdMicrosip>1</IdMicrosip><Nombre>Martillo de u\u00F1a 16 oz</Nombre>)"
       R"(<Linea>Herramientas</Linea><UMed>PZA</UMed><Contenido>1</Contenido><Clave>MART-01</Clave><Rol>N</Rol>)"
       R"(<Imagen>@IMAGEN@</Imagen><PrecioLista>150</PrecioLista><Moneda>MXN</Moneda><Impuesto>IVA 16%</Impuesto>)"
       R"(<Almacenable>S</Almacenable><Notas>Mango de fibra\u001EGarant\u00EDa de por vida\u001FUso rudo</Notas>)"
       R"(<Estatus>A</Estatus>)" +
           ArticleFields("Rojo", "0.75", "10/01/2025 09:30:00", "N", "Primavera") +
           R"(<Claves><Clave><RolClave>Código de barras</RolClave><ClaveAlterna>7501000000011</ClaveAlterna></Clave>)"
           R"(</Claves><Componentes></Componentes></Articulo></Articulos>)"},
      {"kit with picture, alternate key, unchosen list and markup in its notes", Articulo(6),
       R"(<Articulos><Articulo><IdMicrosip>6</IdMicrosip><Nombre>Kit de herramientas b\u00E1sico</Nombre>)"
       R"(<Linea>Herramientas</Linea><UMed>KIT</UMed><Contenido>1</Contenido><Clave>KIT-06</Clave><Rol>J</Rol>)"
       R"(<Imagen>@IMAGEN@</Imagen><PrecioLista>300</PrecioLista><Moneda>MXN</Moneda><Impuesto></Impuesto>)"
       R"(<Almacenable>N</Almacenable><Notas>Martillo &amp; desarmador &lt;kit&gt;</Notas><Estatus>A</Estatus>)" +
           ArticleFields("Azul", "2.5", "02/01/2026 00:00:00", "S", "") +
           R"(<Claves><Clave><RolClave>Código de barras</RolClave><ClaveAlterna>7501000000066</ClaveAlterna></Clave>)"
           R"(</Claves><Componentes><Componente><ArticuloID>1</ArticuloID><Unidades>1</Unidades></Componente>)"
           R"(<Componente><ArticuloID>2</ArticuloID><Unidades>2</Unidades></Componente></Componentes>)"
           R"(</Articulo></Articulos>)"},
      {"bare article: no picture, no list-42 price, no tax, no free field values", Articulo(3),
       R"(<Articulos><Articulo><IdMicrosip>3</IdMicrosip><Nombre>Cinta m\u00E9trica 5 m</Nombre>)"
       R"(<Linea>Herramientas</Linea><UMed>PZA</UMed><Contenido>1</Contenido><Clave>CINTA-03</Clave><Rol>N</Rol>)"
       R"(<Imagen></Imagen><PrecioLista></PrecioLista><Moneda></Moneda><Impuesto></Impuesto>)"
       R"(<Almacenable>S</Almacenable><Notas></Notas><Estatus>A</Estatus>)" +
           ArticleFields("", "", "", "", "") +
           R"(<Claves></Claves><Componentes></Componentes></Articulo></Articulos>)"},
      {"missing article", Articulo(999), "<Articulos></Articulos>"},
      {"customer with seller, collector, alternate key and every free field", Cliente(2),
       R"(<Clientes><Cliente><IdMicrosip>2</IdMicrosip><Nombre>Ferreter\u00EDa El \u00C1guila</Nombre>)"
       R"(<Contacto_uno>Luis Herrera</Contacto_uno><Contacto_dos>Marta D\u00EDaz</Contacto_dos><RFC>FAG010101AB1</RFC>)"
       R"(<Clave>C-0002</Clave><Estatus>A</Estatus><TipoCliente>Distribuidores</TipoCliente><Zona>Centro</Zona>)"
       R"(<Calle>Av. Ju\u00E1rez</Calle><NumInt></NumInt><NumExt>120</NumExt><Colonia>Centro</Colonia>)"
       R"(<Poblacion>Guadalajara</Poblacion><Referencia>Frente al jard\u00EDn</Referencia><Ciudad>Guadalajara</Ciudad>)"
       R"(<Estado>Jalisco</Estado><Pais>M\u00E9xico</Pais><Telefono1>33 3614 0000</Telefono1>)"
       R"(<Telefono2>33 3614 0001</Telefono2><Fax></Fax><Email>compras@aguila.example</Email><Moneda>Pesos</Moneda>)"
       R"(<CondicionPago>30 d\u00EDas</CondicionPago><Vendedor>Ana L\u00F3pez</Vendedor><Cobrador>Carlos Ruiz</Cobrador>)"
       R"(<LimiteCredito>50000</LimiteCredito><CodigoPostal>44100</CodigoPostal><ViaEmbarque>Paqueter\u00EDa</ViaEmbarque>)"
       R"(<Notas>Entrega por la ma\u00F1ana</Notas><Claves><Clave><RolClave>ALT-0002</RolClave>)"
       R"(<ClaveAlterna>Clave alterna</ClaveAlterna></Clave></Claves><Campos><Campo><Tipo>Texto</Tipo><Nombre>Giro)"
       R"(</Nombre><Valor>Ferretería</Valor></Campo><Campo><Tipo>Numerico</Tipo><Nombre>Empleados</Nombre>)"
       R"(<Valor>12</Valor></Campo><Campo><Tipo>Fecha</Tipo><Nombre>Aniversario</Nombre><Valor>15/03/2025 00:00:00)"
       R"(</Valor></Campo><Campo><Tipo>Logico</Tipo><Nombre>Factura electrónica</Nombre><Valor>S</Valor></Campo>)"
       R"(<Campo><Tipo>Lista</Tipo><Nombre>Segmento</Nombre><Valores><ValorLista><Atri>Mayorista</Atri></ValorLista>)"
       R"(<ValorLista><Atri>Minorista</Atri></ValorLista></Valores><Seleccionado>Mayorista</Seleccionado></Campo>)"
       R"(</Campos></Cliente></Clientes>)"},
      {"customer without seller or collector, a double quote in the name, list unchosen",
       Cliente(3),
       R"(<Clientes><Cliente><IdMicrosip>3</IdMicrosip><Nombre>Construcciones \"La Roca\"</Nombre>)"
       R"(<Contacto_uno>Pedro Salas</Contacto_uno><Contacto_dos></Contacto_dos><RFC>CLR050505XY2</RFC>)"
       R"(<Clave>C-0003</Clave><Estatus>A</Estatus><TipoCliente>Distribuidores</TipoCliente><Zona>Norte</Zona>)"
       R"(<Calle>Perif\u00E9rico Sur</Calle><NumInt>7</NumInt><NumExt>4000</NumExt><Colonia>El Palomar</Colonia>)"
       R"(<Poblacion>Tlaquepaque</Poblacion><Referencia></Referencia><Ciudad>Guadalajara</Ciudad>)"
       R"(<Estado>Jalisco</Estado><Pais>M\u00E9xico</Pais><Telefono1>33 1000 2000</Telefono1><Telefono2></Telefono2>)"
       R"(<Fax></Fax><Email>obra@laroca.example</Email><Moneda>Pesos</Moneda><CondicionPago>Contado</CondicionPago>)"
       R"(<LimiteCredito>10000</LimiteCredito><CodigoPostal>45640</CodigoPostal>)"
       R"(<ViaEmbarque>Recoge en tienda</ViaEmbarque><Notas></Notas><Claves></Claves><Campos><Campo><Tipo>Texto)"
       R"(</Tipo><Nombre>Giro</Nombre><Valor>Construcción</Valor></Campo><Campo><Tipo>Numerico</Tipo>)"
       R"(<Nombre>Empleados</Nombre><Valor></Valor></Campo><Campo><Tipo>Fecha</Tipo><Nombre>Aniversario</Nombre>)"
       R"(<Valor></Valor></Campo><Campo><Tipo>Logico</Tipo><Nombre>Factura electrónica</Nombre><Valor>N</Valor>)"
       R"(</Campo><Campo><Tipo>Lista</Tipo><Nombre>Segmento</Nombre><Valores><ValorLista><Atri>Mayorista</Atri>)"
       R"(</ValorLista><ValorLista><Atri>Minorista</Atri></ValorLista></Valores><Seleccionado></Seleccionado>)"
       R"(</Campo></Campos></Cliente></Clientes>)"},
      {"customer without a main address", Cliente(5), "<Clientes></Clientes>"},
      {"customer without a type", Cliente(4), "<Clientes></Clientes>"},
      {"missing customer", Cliente(999), "<Clientes></Clientes>"},
      {"price row of list 42", Precio(3),
       R"(<Precios><Precio><IdMicrosip>2</IdMicrosip><Nombre>Desarmador plano 1\/4</Nombre>)"
       R"(<ListaPrecio>Precio de lista</ListaPrecio><Cantidad>45.5</Cantidad></Precio></Precios>)"},
      {"missing price row", Precio(999), "<Precios></Precios>"},
      {"stock over every warehouse", Existencia(1),
       R"(<Consolidados><Consolidado><IdMicrosip>1</IdMicrosip><Nombre>Martillo de u\u00F1a 16 oz</Nombre>)"
       R"(<Cantidad>19.5</Cantidad></Consolidado></Consolidados>)"},
      {"stock of a missing article", Existencia(999), "<Consolidados></Consolidados>"},
      {"order status", Pedido(511),
       "<Pedidos><Pedido><Folio>A-12</Folio><Estatus>P</Estatus></Pedido></Pedidos>"},
      {"missing order", Pedido(999), "<Pedidos></Pedidos>"},
      {"counter sale with a shipping line and a blank interior number", Venta(601),
       R"(<VentasMostrador><VentaMostrador><Encabezado><ClaveCliente>C-0002</ClaveCliente>)"
       R"(<NombreCliente>Ferretería El Águila</NombreCliente><Almacen>Almacén General</Almacen><Moneda>Pesos</Moneda>)"
       R"(<FechaEntrega></FechaEntrega><OrdenCompra></OrdenCompra><Descripcion>Venta con envío</Descripcion>)"
       R"(<DirEnvio>Av. Juárez 120  Centro Guadalajara Frente al jardín</DirEnvio><ViaEmbarque>Paquetería</ViaEmbarque>)"
       R"(</Encabezado><Detalles><Detalle><ClaveArticulo>ENVIO-07</ClaveArticulo>)"
       R"(<NombreArticulo>ENVIOS A DOMICILIO</NombreArticulo><Unidades>1</Unidades><Precio>99</Precio>)"
       R"(<Descuento>0</Descuento><Importe>99</Importe><Rol>N</Rol></Detalle><Detalle><ClaveArticulo>MART-01)"
       R"(</ClaveArticulo><NombreArticulo>Martillo de uña 16 oz</NombreArticulo><Unidades>1.5</Unidades>)"
       R"(<Precio>150</Precio><Descuento>0</Descuento><Importe>225</Importe><Rol>N</Rol></Detalle><Detalle>)"
       R"(<ClaveArticulo>DES-02</ClaveArticulo><NombreArticulo>Desarmador plano 1/4</NombreArticulo>)"
       R"(<Unidades>2</Unidades><Precio>45.5</Precio><Descuento>0</Descuento><Importe>91</Importe><Rol>N</Rol>)"
       R"(</Detalle></Detalles></VentaMostrador></VentasMostrador>)"},
      {"missing counter sale", Venta(999), "<VentasMostrador></VentasMostrador>"},
      {"warehouse with two keys", Almacen(2),
       R"(<Almacenes><Almacen><Nombre>Almac\u00E9n Norte</Nombre><Clave>NTE</Clave>)"
       R"(<Direccion>Calz. Federalismo 800</Direccion><Colonia>Atemajac</Colonia><Municipio>Guadalajara</Municipio>)"
       R"(<Estado>Jalisco</Estado><Pais>M\u00E9xico</Pais></Almacen><Almacen><Nombre>Almac\u00E9n Norte</Nombre>)"
       R"(<Clave>NTE-2</Clave><Direccion>Calz. Federalismo 800</Direccion><Colonia>Atemajac</Colonia>)"
       R"(<Municipio>Guadalajara</Municipio><Estado>Jalisco</Estado><Pais>M\u00E9xico</Pais></Almacen></Almacenes>)"},
      {"warehouse without city or key", Almacen(3),
       R"(<Almacenes><Almacen><Nombre>Bodega Temporal</Nombre><Clave></Clave><Direccion></Direccion>)"
       R"(<Colonia></Colonia><Municipio></Municipio><Estado></Estado><Pais></Pais></Almacen></Almacenes>)"},
      {"missing warehouse", Almacen(999), "<Almacenes></Almacenes>"},
      {"quote with a kit line, its components and two component lines", Cotizacion(501),
       R"(<Cotizaciones><Cotizacion><Encabezado><IdMicrosipCliente>2</IdMicrosipCliente>)"
       R"(<ClaveCliente>C-0002</ClaveCliente><NombreCliente>Ferreter\u00EDa El \u00C1guila</NombreCliente>)"
       R"(<IdMicrosipAlmacen>1</IdMicrosipAlmacen><NombreAlmacen>Almac\u00E9n General</NombreAlmacen>)"
       R"(<IdMicrosipCotizacion>501</IdMicrosipCotizacion><FechaCotizacion>01/12/2026</FechaCotizacion>)"
       R"(<FolioCotizacion>COT-0001</FolioCotizacion><Moneda>Pesos</Moneda><Vigencia>20/12/2026</Vigencia>)"
       R"(<Condiciones>30 d\u00EDas</Condiciones><Vendedor>Ana López</Vendedor>)"
       R"(<Descripcion>Cotizaci\u00F3n de herramientas</Descripcion>)"
       R"(<DirEnvio>Av. Ju\u00E1rez 120\r\nCentro\r\nGuadalajara, Jalisco</DirEnvio><ViaEmbarque>Paquetería</ViaEmbarque>)"
       R"(</Encabezado><Campos><Campo><Tipo>Texto</Tipo><Nombre>Proyecto</Nombre>)"
       R"(<Valor>Remodelaci\u00F3n bodega</Valor></Campo><Campo><Tipo>Numerico</Tipo><Nombre>Presupuesto</Nombre>)"
       R"(<Valor>15000</Valor></Campo><Campo><Tipo>Fecha</Tipo><Nombre>Fecha de seguimiento</Nombre>)"
       R"(<Valor>10\/12\/2026 10:00:00</Valor></Campo><Campo><Tipo>Logico</Tipo>)"
       R"(<Nombre>Requiere instalaci\u00F3n</Nombre><Valor>S</Valor></Campo><Campo><Tipo>Lista</Tipo>)"
       R"(<Nombre>Prioridad</Nombre><Valores><ValorLista><Atri>Alta</Atri></ValorLista><ValorLista><Atri>Baja</Atri>)"
       R"(</ValorLista></Valores><Seleccionado>Alta</Seleccionado></Campo></Campos><Detalles><Detalle>)"
       R"(<IdMicrosipArticulo>1</IdMicrosipArticulo><ClaveArticulo>MART-01</ClaveArticulo>)"
       R"(<NombreArticulo>Martillo de u\u00F1a 16 oz</NombreArticulo><Notas>Mango rojo</Notas>)"
       R"(<UnidadMedida>PZA</UnidadMedida><Unidades>2</Unidades><Precio>150</Precio><Descuento>5</Descuento>)"
       R"(<Importe>285</Importe><Rol>N</Rol></Detalle><Detalle><IdMicrosipArticulo>6</IdMicrosipArticulo>)"
       R"(<ClaveArticulo>KIT-06</ClaveArticulo><NombreArticulo>Kit de herramientas b\u00E1sico</NombreArticulo>)"
       R"(<Notas></Notas><UnidadMedida>KIT</UnidadMedida><Unidades>1</Unidades><Precio>300</Precio>)"
       R"(<Descuento>0</Descuento><Importe>300</Importe><Rol>J</Rol><Componentes><Componente>)"
       R"(<IdMicrosipArticulo>1</IdMicrosipArticulo><ClaveArticulo>MART-01</ClaveArticulo>)"
       R"(<NombreArticulo>Martillo de u\u00F1a 16 oz</NombreArticulo><Notas></Notas><UnidadMedida>PZA</UnidadMedida>)"
       R"(<Unidades>1</Unidades><Precio>0</Precio><Descuento>0</Descuento><Importe>0</Importe><Rol>C</Rol>)"
       R"(</Componente><Componente><IdMicrosipArticulo>2</IdMicrosipArticulo><ClaveArticulo>DES-02</ClaveArticulo>)"
       R"(<NombreArticulo>Desarmador plano 1\/4</NombreArticulo><Notas></Notas><UnidadMedida>PZA</UnidadMedida>)"
       R"(<Unidades>2</Unidades><Precio>0</Precio><Descuento>0</Descuento><Importe>0</Importe><Rol>C</Rol>)"
       R"(</Componente></Componentes></Detalle><Detalle></Detalle><Detalle></Detalle></Detalles></Cotizacion>)"
       R"(</Cotizaciones>)"},
      {"quote without seller, shipping or free field values, markup in its description",
       Cotizacion(502),
       R"(<Cotizaciones><Cotizacion><Encabezado><IdMicrosipCliente>3</IdMicrosipCliente>)"
       R"(<ClaveCliente>C-0003</ClaveCliente><NombreCliente>Construcciones \"La Roca\"</NombreCliente>)"
       R"(<IdMicrosipAlmacen>1</IdMicrosipAlmacen><NombreAlmacen>Almac\u00E9n General</NombreAlmacen>)"
       R"(<IdMicrosipCotizacion>502</IdMicrosipCotizacion><FechaCotizacion>10/11/2026</FechaCotizacion>)"
       R"(<FolioCotizacion>COT-0002</FolioCotizacion><Moneda>Pesos</Moneda><Vigencia></Vigencia>)"
       R"(<Condiciones>Contado</Condiciones><Vendedor></Vendedor>)"
       R"(<Descripcion>Tubos &lt;1\/2\"&gt; &amp; codos</Descripcion><DirEnvio>Perif\u00E9rico Sur 4000</DirEnvio>)"
       R"(<ViaEmbarque></ViaEmbarque></Encabezado><Campos><Campo><Tipo>Texto</Tipo><Nombre>Proyecto</Nombre>)"
       R"(<Valor></Valor></Campo><Campo><Tipo>Numerico</Tipo><Nombre>Presupuesto</Nombre><Valor></Valor></Campo>)"
       R"(<Campo><Tipo>Fecha</Tipo><Nombre>Fecha de seguimiento</Nombre><Valor></Valor></Campo><Campo>)"
       R"(<Tipo>Logico</Tipo><Nombre>Requiere instalaci\u00F3n</Nombre><Valor></Valor></Campo><Campo>)"
       R"(<Tipo>Lista</Tipo><Nombre>Prioridad</Nombre><Valores><ValorLista><Atri>Alta</Atri></ValorLista>)"
       R"(<ValorLista><Atri>Baja</Atri></ValorLista></Valores><Seleccionado></Seleccionado></Campo></Campos>)"
       R"(<Detalles><Detalle><IdMicrosipArticulo>1</IdMicrosipArticulo><ClaveArticulo>MART-01</ClaveArticulo>)"
       R"(<NombreArticulo>Martillo de u\u00F1a 16 oz</NombreArticulo><Notas></Notas><UnidadMedida>PZA</UnidadMedida>)"
       R"(<Unidades>1</Unidades><Precio>150</Precio><Descuento>0</Descuento><Importe>150</Importe><Rol>N</Rol>)"
       R"(</Detalle></Detalles></Cotizacion></Cotizaciones>)"},
      {"missing quote", Cotizacion(999), "<Cotizaciones></Cotizaciones>"},
  };
}

// SeededCompanyTest supplies builders(), session() and StoredPictureBase64; this fixture adds
// nothing.
class GoldenDocumentsTest : public SeededCompanyTest {};

TEST_F(GoldenDocumentsTest, EveryBuilderGivesItsDocument) {
  // The picture is read and Base64-encoded once for all cases. A JPEG begins with bytes whose
  // Base64 is "/9j/", so the first assertion stops early if the seed holds something else. Stored
  // picture 9006 must match, because both the article and the kit expect the same @IMAGEN@ text.
  const std::string picture = StoredPictureBase64(1);
  ASSERT_EQ(picture.rfind("/9j/", 0), 0u) << "the stored picture is not a JPEG";
  ASSERT_EQ(StoredPictureBase64(9006), picture);
  for (Golden& golden : Goldens()) {
    SCOPED_TRACE(golden.name);
    // Only the first placeholder is replaced, which is enough since no expected text holds more
    // than one; 8 is the length of "@IMAGEN@".
    if (const auto at = golden.expected.find("@IMAGEN@"); at != std::string::npos) {
      golden.expected.replace(at, 8, picture);
    }
    // The error starts out non-empty, so the check below proves TextOf also clears it on success.
    std::string error = "left from before";
    EXPECT_EQ(golden.build(builders(), error), golden.expected);
    EXPECT_EQ(error, "");
  }
  // Any failed build restarts the read transaction. A count of zero after all cases, the missing
  // rows included, shows that none of them counted as a failure.
  EXPECT_EQ(session().restarts(), 0);
}

// TextoUltimasFechasCompras reads one purchase document and gives its text and its folio. Document
// 790 names two articles, each once, both with the document's date. In these names markup is
// escaped as entities while "ñ" stays plain UTF-8. A missing document gives the empty outer
// element and an empty folio.
TEST_F(GoldenDocumentsTest, PurchaseDatesOneEntryPerArticle) {
  struct PurchaseCase {
    int docto_cm_id;
    const char* text;
    const char* folio;
  };
  const PurchaseCase cases[] = {
      {701,
       "<UltimasFechasCompras><UltimaFechaCompra><IdMicrosip>1</IdMicrosip><Nombre>Martillo de uña 16 oz</Nombre>"
       "<UltimaFecha>20/11/2026</UltimaFecha></UltimaFechaCompra></UltimasFechasCompras>",
       "CM-0001"},
      {790,
       "<UltimasFechasCompras><UltimaFechaCompra><IdMicrosip>1</IdMicrosip><Nombre>Martillo de uña 16 oz</Nombre>"
       "<UltimaFecha>05/12/2026</UltimaFecha></UltimaFechaCompra><UltimaFechaCompra><IdMicrosip>8</IdMicrosip>"
       "<Nombre>Taladro &amp; broca &lt;3/8&gt;</Nombre><UltimaFecha>05/12/2026</UltimaFecha></UltimaFechaCompra>"
       "</UltimasFechasCompras>",
       "CM-0790"},
      {999, "<UltimasFechasCompras></UltimasFechasCompras>", ""},
  };
  for (const PurchaseCase& c : cases) {
    SCOPED_TRACE(c.docto_cm_id);
    // The read transaction of the session is passed directly, outside the builders, so no restart
    // callback is involved here.
    const UltimasFechasCompras purchase =
        TextoUltimasFechasCompras(session().read(), c.docto_cm_id);
    EXPECT_EQ(purchase.text, c.text);
    EXPECT_EQ(purchase.folio, c.folio);
  }
}

// A process-wide locale that writes "," as decimal separator and groups
// thousands, as another part of the process might set it.
class CommaDecimals : public std::numpunct<char> {
 protected:
  // With this facet a locale-aware writer would print 45.5 as "45,5".
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // "\3" groups digits in threes, so 50000 would print as "50.000".
  std::string do_grouping() const override { return "\3"; }
};

// The std::locale constructor takes ownership of the new facet. locale::global returns the locale
// it replaces, which is restored right after the four builds and before any check, so later tests
// run under the previous locale whatever these checks find.
TEST_F(GoldenDocumentsTest, NumbersAndDatesIgnoreTheProcessLocale) {
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
  std::string error;
  // The error string is shared and overwritten by each build. Only the texts are checked here.
  const std::string precio = TextOf(builders().BuildPrecios(3), error);
  const std::string venta = TextOf(builders().BuildVentasMostrador(601), error);
  const std::string cotizacion = TextOf(builders().BuildCotizaciones(501), error);
  const std::string cliente = TextOf(builders().BuildClientes(2), error);
  std::locale::global(previous);
  // Each check targets a value whose written form would change under the comma locale. These are a
  // fractional price, a fractional unit count, a date and a five-digit integer that would gain a
  // thousands separator.
  EXPECT_NE(precio.find("<Cantidad>45.5</Cantidad>"), std::string::npos) << precio;
  EXPECT_NE(venta.find("<Unidades>1.5</Unidades>"), std::string::npos) << venta;
  EXPECT_NE(cotizacion.find("<FechaCotizacion>01/12/2026</FechaCotizacion>"), std::string::npos)
      << cotizacion;
  EXPECT_NE(cliente.find("<LimiteCredito>50000</LimiteCredito>"), std::string::npos) << cliente;
}

}  // namespace
}  // namespace tarv::service::builders
