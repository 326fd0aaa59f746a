// The header, line and customer checks of the order and quote methods, in
// their order and with their texts: each case is one item whose reply entry
// must carry the expected reason (or a folio), and nothing of a refused item
// may stay.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/restserver/orders/orders_test_support.h"

namespace tarv::rest {
namespace {

using testing::FirstFolio;
using testing::Header;
using testing::Item;
using testing::KnownCustomer;
using testing::Line;
using testing::NewCustomer;
using testing::Pedidos;
using testing::RefusedOrder;
using testing::RefusedQuote;

// Marks a case whose method must create its document; no reply text equals it, so Expect and the
// document count in each test can compare it with ==.
constexpr char kCreated[] = "<created>";
// The text the replies put before a line's reason when the line's article is "Martillo de uña 16
// oz"; the line cases prefix their expected reasons with it.
constexpr char kHammer[] = "Error en el artículo Martillo de uña 16 oz: ";

// One item, sent once as an order and once as a quote; each method has its own expected reason
// because some checks differ between the two.
struct Case {
  std::string name;
  // The item's customer element, as KnownCustomer or NewCustomer build it, or written out in full.
  std::string cliente;
  std::string encabezado;  // elements before the default header's
  // The item's detail elements, one or more lines built by Line.
  std::string lines;
  std::string order;  // the order's reason, or kCreated
  std::string quote;  // the quote's reason, its whole reply ("<Cotizaciones>..."), or kCreated
};

// Adds to the company fixture a runner that checks both replies of one case, and a count of sales
// documents.
class SalesChecksTest : public testing::SalesCompanyTest {
 protected:
  // Runs `c` through both methods and checks each reply.
  void Expect(const Case& c) {
    // Failures inside Expect then carry the case's name, since the same few EXPECTs run for every
    // case.
    SCOPED_TRACE(c.name);
    // A one-item Pedidos request; Order gives the reply text of the order method.
    const std::string order = Order(Pedidos(Item(c.cliente, Header(c.encabezado), c.lines)));
    if (c.order == kCreated) {
      // A created order's first folio must start with the order series "A" followed by zeros; only
      // the prefix is compared, so the folio's number can change from case to case.
      EXPECT_THAT(FirstFolio(order), ::testing::StartsWith("A000000")) << order;
    } else {
      // A refusal is compared as the whole reply that RefusedOrder builds around the reason, not
      // just the reason text.
      EXPECT_EQ(order, RefusedOrder(c.order));
    }
    // Quotes take their folio from the quote series "C".
    const std::string quote =
        Quote(Pedidos(Item(c.cliente, Header(c.encabezado + "<Folio>C</Folio>"), c.lines)));
    // A created quote's reply must open with the Cotizaciones and Cotizacion elements, separated
    // by carriage returns, then a folio of series "C" padded with zeros.
    if (c.quote == kCreated) {
      EXPECT_THAT(quote, ::testing::StartsWith("<Cotizaciones>\r<Cotizacion>\r<Folio>C0000000"))
          << quote;
    } else if (c.quote.starts_with("<Cotizaciones>")) {
      EXPECT_EQ(quote, c.quote);
    } else {
      // Any other expectation is a reason, which RefusedQuote wraps into the refused reply.
      EXPECT_EQ(quote, RefusedQuote(c.quote));
    }
  }

  // Counts every sales document in a committed read; the loops compare it before and after each
  // case to prove that a refused item left no document. std::stoi throws if the text is not a
  // number.
  int Documents() { return std::stoi(Committed("SELECT COUNT(*) AS V FROM DOCTOS_VE")); }
};

// The header checks; all cases run in turn on the same company, so each created document adds to
// the count that the next case starts from.
TEST_F(SalesChecksTest, HeaderChecks) {
  // The server's dates for today and yesterday: a delivery date of yesterday must be refused and
  // one of today accepted, so these come from the server and not the test's clock.
  const std::string today = ServerDate(0);
  const std::string yesterday = ServerDate(-1);
  // The default known customer; the seller and quote cases ask for specific customers instead.
  const std::string customer = KnownCustomer();
  // For "currency longer than its column" the order still reports the unknown currency and not a
  // length error, while the quote ignores the header's currency; "unknown route" and "known route,
  // any case" show that the route name is matched without regard to case.
  const std::vector<Case> cases = {
      {"valid", customer, "", Line(), kCreated, kCreated},
      {"series of 4", customer, "<Folio>ABCD</Folio>", Line(),
       "La serie del excede el tamaño máximo (3 caracteres).",
       "La serie del excede el tamaño máximo (3 caracteres)."},
      {"unknown route", customer, "<ViaEmbarque>Avión</ViaEmbarque>", Line(),
       "La vía de embarque Avión no se encuentra registrada en Microsip.",
       "La vía de embarque Avión no se encuentra registrada en Microsip."},
      {"route of 51", customer, "<ViaEmbarque>" + std::string(51, 'v') + "</ViaEmbarque>", Line(),
       "La vía de embarque excede el tamaño máximo (50 caracteres).",
       "La vía de embarque excede el tamaño máximo (50 caracteres)."},
      {"known route, any case", customer, "<ViaEmbarque>PAQUETERÍA</ViaEmbarque>", Line(), kCreated,
       kCreated},
      // Quotes take the customer's currency whatever the header says.
      {"unknown currency", customer, "<Moneda>Euros</Moneda>", Line(),
       "La moneda del pedido Euros no se encuentra registrada en Microsip.", kCreated},
      {"currency longer than its column", customer, "<Moneda>" + std::string(31, 'm') + "</Moneda>",
       Line(),
       "La moneda del pedido " + std::string(31, 'm') + " no se encuentra registrada en Microsip.",
       kCreated},
      {"known currency", customer, "<Moneda>dólares</Moneda>", Line(), kCreated, kCreated},
      {"impossible date", customer, "<FechaEntrega>31/02/2024</FechaEntrega>", Line(),
       "La fecha de entrega es incorrecta, la estructura valida es dd/mm/yyyy.",
       "La fecha de entrega es incorrecta, la estructura valida es dd/mm/yyyy."},
      {"yesterday", customer, "<FechaEntrega>" + yesterday + "</FechaEntrega>", Line(),
       "La fecha de entrega no puede ser menor al día de hoy.",
       "La fecha de entrega no puede ser menor al día de hoy."},
      {"today", customer, "<FechaEntrega>" + today + "</FechaEntrega>", Line(), kCreated, kCreated},
      {"unknown warehouse", customer, "<Almacen>Bodega Sur</Almacen>", Line(),
       "El almacén Bodega Sur no se encuentra registrada en Microsip.",
       "El almacén Bodega Sur no se encuentra registrada en Microsip."},
      {"warehouse longer than its column", customer,
       "<Almacen>" + std::string(60, 'w') + "</Almacen>", Line(),
       "El almacén " + std::string(60, 'w') + " no se encuentra registrada en Microsip.",
       "El almacén " + std::string(60, 'w') + " no se encuentra registrada en Microsip."},
      {"branch mismatch", customer, "<SucursalID>2</SucursalID>", Line(),
       "El almacén Almacén General no pertenece a la sucursal recibida.",
       "El almacén Almacén General no pertenece a la sucursal recibida."},
      {"branch of the warehouse", customer, "<SucursalID>1</SucursalID>", Line(), kCreated,
       kCreated},
      {"unreadable branch", customer, "<SucursalID>x</SucursalID>", Line(), kCreated, kCreated},
      {"customer without seller", KnownCustomer("C-0003"), "", Line(),
       "El cliente Construcciones \"La Roca\" no tiene vendedor registrado en Microsip.",
       "El cliente Construcciones \"La Roca\" no tiene vendedor registrado en Microsip."},
      {"quote of another customer", KnownCustomer("C-0005"),
       "<FolioTarvCotizacion>COT-0001</FolioTarvCotizacion>", Line(),
       "El cliente de cotización es diferente a la del pedido.",
       // A quote rewrites the quote it names, for whichever customer.
       testing::CreatedQuote("COT-0001")},
      {"cancelled quote", customer, "<FolioTarvCotizacion>COT-0002</FolioTarvCotizacion>", Line(),
       "El cliente de cotización es diferente a la del pedido.",
       "El documento COT-0002 se encuentra cancelado."},
      {"no quote", customer, "<FolioTarvCotizacion>COT-9999</FolioTarvCotizacion>", Line(),
       "El cliente de cotización es diferente a la del pedido.",
       "Error al crear la cotización: Cotización no encontrada: COT-9999"},
      {"quote folio longer than its column", customer,
       "<FolioTarvCotizacion>COT-00001-X</FolioTarvCotizacion>", Line(),
       "El cliente de cotización es diferente a la del pedido.",
       "Error al crear la cotización: Cotización no encontrada: COT-00001-X"},
      {"purchase order of 36", customer, "<OrdenCompra>" + std::string(36, 'o') + "</OrdenCompra>",
       Line(), "La orden de compra excede el tamaño máximo (35 caracteres).",
       "La orden de compra excede el tamaño máximo (35 caracteres)."},
      {"missing series", customer, "<Folio>ZZ</Folio>", Line(),
       "Error al crear el pedido: Serie: No existe la serie ZZ.",
       "Error al crear la cotización: Serie: No existe la serie ZZ."},
      // The last failing check decides.
      {"series and route", customer,
       "<Folio>ABCD</Folio><ViaEmbarque>" + std::string(51, 'v') + "</ViaEmbarque>", Line(),
       "La serie del excede el tamaño máximo (3 caracteres).",
       "La serie del excede el tamaño máximo (3 caracteres)."},
  };
  // The cases that change the quote series' folio take it from "C"; the
  // order's default series "A" stays.
  for (const Case& c : cases) {
    // The document count before the case, read after the previous case has committed or rolled
    // back.
    const int before = Documents();
    // bool adds as 0 or 1, so this is 0, 1 or 2; "unknown currency" gives 0 + 1 = 1, and "quote of
    // another customer" gives 0 because its quote expectation is a whole reply, not kCreated, and
    // the quote it rewrites already exists.
    const int created = (c.order == kCreated) + (c.quote == kCreated);
    Expect(c);
    // Any row left behind by a refused method, or a missing row from a created one, changes the
    // count by a different amount.
    EXPECT_EQ(Documents(), before + created) << c.name;
  }
}

// The line checks, run the same way as the header checks and with the same count of documents.
TEST_F(SalesChecksTest, LineChecks) {
  // Line's argument holds elements placed ahead of the default line's own elements; line("") gives
  // the plain default line.
  const auto line = [](const std::string& first) { return Line(first); };
  // A std::string, so that hammer + "..." joins the texts; two char arrays cannot be added
  // together.
  const std::string hammer = kHammer;
  const std::string customer = KnownCustomer();
  // Units are stored with 5 decimals, so 0.000004 rounds to 0 and is refused while 0.000006 rounds
  // to 0.00001 and is accepted; prices are stored with 6 decimals, so 0.0000004 is refused and
  // 0.000001 is accepted. Name errors carry no article prefix because the article is never found.
  const std::vector<Case> cases = {
      {"units with a comma", customer, "", line("<Unidades>1,5</Unidades>"),
       hammer + "El valor de las unidades es incorrecto.",
       hammer + "El valor de las unidades es incorrecto."},
      {"units 0", customer, "", line("<Unidades>0</Unidades>"), hammer + "Ingrese las unidades.",
       hammer + "Ingrese las unidades."},
      {"units nan", customer, "", line("<Unidades>nan</Unidades>"),
       hammer + "El valor de las unidades es incorrecto.",
       hammer + "El valor de las unidades es incorrecto."},
      {"price 0", customer, "", line("<Precio>0</Precio>"), hammer + "Ingrese el precio unitario.",
       hammer + "Ingrese el precio unitario."},
      // Units and prices are checked as their columns (5 and 6 decimals) store them.
      {"units 1e-300", customer, "", line("<Unidades>1e-300</Unidades>"),
       hammer + "Ingrese las unidades.", hammer + "Ingrese las unidades."},
      {"units 0.000001", customer, "", line("<Unidades>0.000001</Unidades>"),
       hammer + "Ingrese las unidades.", hammer + "Ingrese las unidades."},
      {"units 0.000004", customer, "", line("<Unidades>0.000004</Unidades>"),
       hammer + "Ingrese las unidades.", hammer + "Ingrese las unidades."},
      {"units -0.000001", customer, "", line("<Unidades>-0.000001</Unidades>"),
       hammer + "Ingrese las unidades.", hammer + "Ingrese las unidades."},
      {"units 0.00001", customer, "", line("<Unidades>0.00001</Unidades>"), kCreated, kCreated},
      {"units 0.000006 stored as 0.00001", customer, "", line("<Unidades>0.000006</Unidades>"),
       kCreated, kCreated},
      {"price 0.0000001", customer, "", line("<Precio>0.0000001</Precio>"),
       hammer + "Ingrese el precio unitario.", hammer + "Ingrese el precio unitario."},
      {"price 0.0000004", customer, "", line("<Precio>0.0000004</Precio>"),
       hammer + "Ingrese el precio unitario.", hammer + "Ingrese el precio unitario."},
      {"price 0.000001", customer, "", line("<Precio>0.000001</Precio>"), kCreated, kCreated},
      {"price inf", customer, "", line("<Precio>inf</Precio>"),
       hammer + "El precio unitario es incorrecto.", hammer + "El precio unitario es incorrecto."},
      {"discount 100", customer, "", line("<Descuento>100</Descuento>"), kCreated, kCreated},
      {"discount 100.5", customer, "", line("<Descuento>100.5</Descuento>"),
       hammer + "El valor del descuento no puede ser mayor al 100%",
       hammer + "El valor del descuento no puede ser mayor al 100%"},
      {"discount -1", customer, "", line("<Descuento>-1</Descuento>"),
       hammer + "El valor del descuento no puede ser menor a 0",
       hammer + "El valor del descuento no puede ser menor a 0"},
      {"discount missing", customer, "", line("<Descuento></Descuento>"),
       hammer + "El valor del descuento es incorrecto.",
       hammer + "El valor del descuento es incorrecto."},
      {"total", customer, "", line("<Importe> x </Importe>"),
       hammer + "El total de la partida es incorrecto. : x ",
       hammer + "El total de la partida es incorrecto. : x "},
      {"no name", customer, "", line("<NombreArticulo>  </NombreArticulo>"),
       "Ingrese el nombre del artículo.", "Ingrese el nombre del artículo."},
      {"name of 201", customer, "",
       line("<NombreArticulo>" + std::string(201, 'a') + "</NombreArticulo>"),
       "Error en el artículo " + std::string(201, 'a') + ": El nombre excede el tamaño máximo.",
       "Error en el artículo " + std::string(201, 'a') + ": El nombre excede el tamaño máximo."},
      {"discontinued", customer, "", line("<NombreArticulo>taladro DESCONTINUADO</NombreArticulo>"),
       "El artículo taladro DESCONTINUADO está dado de baja.",
       "El artículo taladro DESCONTINUADO está dado de baja."},
      {"unknown article", customer, "", line("<NombreArticulo>Sierra</NombreArticulo>"),
       "El artículo Sierra no se encuentra registrado en Microsip.",
       "El artículo Sierra no se encuentra registrado en Microsip."},
      {"a product the ERP refuses", customer, "",
       line("<Unidades>1e12</Unidades><Precio>1000000.5</Precio>"),
       hammer +
           "El múltiplo entre las unidades y el importe unitario generan un total no permitido. Verifique su "
           "importe y unidades. 1000000,5 : 1e12 - 2",
       hammer +
           "El múltiplo entre las unidades y el importe unitario generan un total no permitido. Verifique su "
           "importe y unidades. 1000000,5 : 1e12 - 2"},
      // Every line is checked; the last failing check decides, and once an
      // earlier line failed the article look-up no longer runs.
      {"several bad lines", customer, "",
       line("<Unidades>0</Unidades>") + line("<NombreArticulo>Sierra</NombreArticulo>") +
           line("<NombreArticulo>Foco LED 9 W</NombreArticulo><Descuento>101</Descuento>") +
           line("<NombreArticulo>Sierra</NombreArticulo>"),
       "Error en el artículo Foco LED 9 W: El valor del descuento no puede ser mayor al 100%",
       "Error en el artículo Foco LED 9 W: El valor del descuento no puede ser mayor al 100%"},
      {"two good lines", customer, "",
       line("") + line("<NombreArticulo>foco led 9 w</NombreArticulo>"), kCreated, kCreated},
  };
  // The same check as in HeaderChecks: the count grows only by the documents this case creates.
  for (const Case& c : cases) {
    const int before = Documents();
    const int created = (c.order == kCreated) + (c.quote == kCreated);
    Expect(c);
    EXPECT_EQ(Documents(), before + created) << c.name;
  }
}

// Customers not yet in the company: each case must be refused by both methods before any customer
// row is committed.
TEST_F(SalesChecksTest, CustomerChecksOfUnknownCustomers) {
  // "no key" is written out in full because it has no Clave element at all; "key longer than its
  // column" uses 21 characters.
  const std::vector<Case> cases = {
      {"no key", "<Cliente><Nombre>N</Nombre><RFC>R</RFC><Estatus>A</Estatus></Cliente>", "",
       Line(), "Datos del cliente incorrectos La clave del cliente es incorrecta.",
       "Datos del cliente incorrectos La clave del cliente es incorrecta."},
      {"no RFC", NewCustomer("NUEVO-1", "<RFC></RFC>"), "", Line(),
       "Datos del cliente incorrectos El RFC es incorrecto.",
       "Datos del cliente incorrectos El RFC es incorrecto."},
      {"status X", NewCustomer("NUEVO-1", "<Estatus>X</Estatus>"), "", Line(),
       "Datos del cliente incorrectos Estatus incorrecto, valores permitido A, C, V, B.",
       "Datos del cliente incorrectos Estatus incorrecto, valores permitido A, C, V, B."},
      {"key longer than its column", NewCustomer(std::string(21, 'k')), "", Line(),
       "Datos del cliente incorrectos La clave excede el tamaño máximo.",
       "Datos del cliente incorrectos La clave excede el tamaño máximo."},
      {"zone of 51", NewCustomer("NUEVO-1", "<Zona>" + std::string(51, 'z') + "</Zona>"), "",
       Line(), "Datos del cliente incorrectos La zona excede el tamaño máximo (50 caracteres).",
       "Datos del cliente incorrectos La zona excede el tamaño máximo (50 caracteres)."},
      // Orders check the contacts after the name's length, quotes before the RFC.
      {"contact and RFC",
       NewCustomer("NUEVO-1", "<Contacto1>" + std::string(51, 'c') + "</Contacto1><RFC></RFC>"), "",
       Line(),
       "Datos del cliente incorrectos El contacto 1 excede el tamaño máximo de 50 caracteres.",
       "Datos del cliente incorrectos El RFC es incorrecto."},
      {"state of 51", NewCustomer("NUEVO-1", "<Estado>" + std::string(51, 'e') + "</Estado>"), "",
       Line(), "Datos del cliente incorrectos El estado excede el tamaño máximo.",
       "Datos del cliente incorrectos El estado excede el tamaño máximo."},
  };
  // No document count here; instead the loop checks the customer table.
  for (const Case& c : cases) {
    Expect(c);
    // A refused item must not leave any customer whose name starts with "Cliente NUEVO".
    EXPECT_EQ(
        Committed("SELECT COUNT(*) AS V FROM CLIENTES WHERE NOMBRE STARTING WITH 'Cliente NUEVO'"),
        "0")
        << c.name;
  }
}

}  // namespace
}  // namespace tarv::rest
