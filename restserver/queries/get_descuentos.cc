// REST_GET_DESCUENTOS: the discounts and price of an article for a customer.
#include <cstdint>
#include <string>

#include "platform/firebird/error.h"
#include "platform/firebird/statement.h"
#include "restserver/call/text_rules.h"
#include "restserver/queries/erp_lookups.h"
#include "restserver/queries/general_number.h"
#include "restserver/queries/query_methods.h"
#include "restserver/queries/reply_text.h"

namespace tarv::rest::queries {
namespace {

// The customer's id by exact name, first row only; 0 when no customer has that name.
std::int64_t CustomerIdByName(fb::Transaction& transaction, std::string_view name) {
  fb::Statement ib_query(
      transaction, "SELECT A.CLIENTE_ID, A.MONEDA_ID FROM CLIENTES A WHERE A.NOMBRE = :NOMBRE ");
  ib_query.SetText("NOMBRE", name);
  ib_query.Open();
  return ib_query.Fetch() ? ib_query.GetInt("CLIENTE_ID") : 0;
}

// A discount the procedure leaves empty (NULL) reads "0".
std::string ZeroWhenEmpty(std::string text) { return text.empty() ? "0" : text; }

}  // namespace

std::string updateREST_GET_DESCUENTOS(QueryCall& call) {
  fb::Transaction& transaction = call.transaction();
  const std::string nombre_cliente = TrimValue(call.args().Text("NombreCliente"));
  const std::string nombre_articulo = TrimValue(call.args().Text("NombreArticulo"));
  const double unidades = call.args().Float("Unidades");
  std::int64_t article_id = call.args().Integer("ArticuloId");
  std::int64_t customer_id = call.args().Integer("ClienteId");

  std::string error;
  // An ArticuloId skips the name lookup; NombreArticulo is looked up only when the id is 0, and a
  // second 0 means the article is unknown.
  if (article_id == 0) article_id = ArticleIdByName(transaction, nombre_articulo);
  if (article_id == 0) error = UnknownArticleError(nombre_articulo);
  // With no customer name and no ClienteId, customer 0 goes to the procedures. A customer error
  // overwrites an article error, so when both fail only the customer message is returned.
  if (!nombre_cliente.empty() && customer_id == 0) {
    customer_id = CustomerIdByName(transaction, nombre_cliente);
    if (customer_id == 0)
      error = "El cliente " + nombre_cliente + " no está registrado en Microsip.";
  }
  if (!error.empty()) {
    call.LogError(error);
    return error;
  }

  // The sale date and time are read from the database server rather than from this process, so the
  // discounts follow the ERP's clock.
  fb::Statement ds_servidor(transaction, "SELECT * FROM FECHA_SERVIDOR A");
  ds_servidor.Open();
  // A missing row is thrown to the call frame as a failure rather than answered as a check
  // message.
  if (!ds_servidor.Fetch()) throw fb::Error("FECHA_SERVIDOR no devolvió la fecha del servidor.");
  const fb::Date fecha = ds_servidor.GetDate("FECHA");
  const fb::Time hora = ds_servidor.GetTime("HORA");
  ds_servidor.Close();

  fb::Statement sp_descuento1(
      transaction,
      "EXECUTE PROCEDURE QXTARV_GET_DSCTO_ART(:V_CLIENTE_ID, :V_ARTICULO_ID, "
      ":V_FECHA_VENTA, :V_HORA_VENTA, :V_UNIDADES, 0);");
  // All five inputs are bound before Execute, and the output columns are then read from the same
  // statement.
  sp_descuento1.SetInt("V_CLIENTE_ID", customer_id);
  sp_descuento1.SetInt("V_ARTICULO_ID", article_id);
  sp_descuento1.SetDate("V_FECHA_VENTA", fecha);
  sp_descuento1.SetTime("V_HORA_VENTA", hora);
  // Unidades is sent as received, including 0 or a negative value.
  sp_descuento1.SetDouble("V_UNIDADES", unidades);
  sp_descuento1.Execute();
  const std::string descuento_cli = ZeroWhenEmpty(sp_descuento1.GetText("DESCUENTO_CLI"));
  const std::string descuento_promo = ZeroWhenEmpty(sp_descuento1.GetText("DESCUENTO_PROMO"));
  const std::string descuento_vol = ZeroWhenEmpty(sp_descuento1.GetText("DESCUENTO_VOL"));
  const std::string descuento = ZeroWhenEmpty(sp_descuento1.GetText("DESCUENTO"));
  std::string precio_unitario = ZeroWhenEmpty(sp_descuento1.GetText("PRECIO_UNITARIO"));
  std::string nombre_precio = sp_descuento1.GetText("NOMBRE_PRECIO");

  // When the discount procedure leaves NOMBRE_PRECIO empty, both the price name and the price come
  // from GET_PRECIO_ARTCLI instead; that price does not pass through ZeroWhenEmpty.
  if (nombre_precio.empty()) {
    fb::Statement sp_precio_art_cli(
        transaction,
        "EXECUTE PROCEDURE GET_PRECIO_ARTCLI(:V_CLIENTE_ID, :V_ARTICULO_ID, :V_FECHA_VENTA, 0);");
    sp_precio_art_cli.SetInt("V_CLIENTE_ID", customer_id);
    sp_precio_art_cli.SetInt("V_ARTICULO_ID", article_id);
    sp_precio_art_cli.SetDate("V_FECHA_VENTA", fecha);
    sp_precio_art_cli.Execute();
    nombre_precio = sp_precio_art_cli.GetText("NOMBRE_PRECIO");
    precio_unitario = sp_precio_art_cli.GetText("PRECIO_UNITARIO");
  }

  // Unidades is echoed through GeneralNumber, so 2.0 becomes 2; the discounts and the price are
  // the procedures' own texts.
  return std::string("<Descuentos>") + kCr + "<Descuento>" + kCr +
         Element("NombreCliente", nombre_cliente) + Element("NombreProducto", nombre_articulo) +
         Element("Unidades", GeneralNumber(unidades)) + Element("PorCliente", descuento_cli) +
         Element("PorPromocion", descuento_promo) + Element("PorVolumen", descuento_vol) +
         Element("DescuentoVig", descuento) + Element("Precio", precio_unitario) +
         Element("NombrePrecio", nombre_precio) + "</Descuento>" + kCr + "</Descuentos>";
}

}  // namespace tarv::rest::queries
