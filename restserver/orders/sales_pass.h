#ifndef TARV_RESTSERVER_ORDERS_SALES_PASS_H_
#define TARV_RESTSERVER_ORDERS_SALES_PASS_H_

#include <string>

#include "documents/inbound/pedidos_xml.h"
#include "platform/status/status.h"
#include "restserver/call/user_directory.h"
#include "restserver/call/wall_clock.h"
#include "restserver/orders/purchase_order_guard.h"
#include "restserver/orders/sales_method.h"
#include "restserver/writers/sales_document_writer.h"

namespace tarv::fb {
class Transaction;
}

namespace tarv::rest {

// The reason given, with the order's folio, for a purchase order that an
// order already recorded carries.
inline constexpr char kPurchaseOrderRecorded[] =
    "El pedido con la orden de compra indicado ya se encuentra registrado en Microsip.";

// How one item of a Pedidos document ended.
struct PassResult {
  std::string folio;  // the document's folio; for a recorded purchase order, that order's
  // OK when the document was written and committed. Of kind kAlreadyExists
  // (kPurchaseOrderRecorded) when nothing was written because an order
  // carries the purchase order already; of kind kBusy when another
  // transaction held what the item needed; otherwise the reason.
  Status status;
};

// One item (NuevoPedido) of an order or quote document, in a transaction of
// its own: customer found by key or created, header checked and written,
// lines checked and written, document applied, linked to its quote, given
// its free fields and recorded in QXTARV_PEDIDOS, then committed. Any failure
// on the way, a database error included, rolls back the whole item and is
// reported in its result; nothing of a failed item stays. An order takes its
// folio only at the end, so that other orders of its series wait for it no
// longer than its last writes and its commit.
class SalesPass {
 public:
  SalesPass(const SalesMethod& method, fb::Transaction& transaction, const WallClock& clock,
            UserDirectory& users);

  // Runs the item on `transaction` (rolled back when open, then started) and
  // leaves it committed on success, rolled back otherwise. Never throws. One
  // SalesPass runs one item.
  PassResult Run(const documents::inbound::Pedidos_XML::TXMLNuevoPedidoType& item);

 private:
  // The item's steps; they stop at the first step that leaves error_ failed.
  void Steps(const documents::inbound::Pedidos_XML::TXMLNuevoPedidoType& item);
  // Quotes: the quote that the item rewrites, by its exact folio.
  void LookUpDocumentToUpdate();
  // Finds the customer by key or creates it; false when the item fails.
  bool ResolveCustomer(const documents::inbound::Pedidos_XML::TXMLClienteType& cliente);
  void ReadCustomerRecord();
  void CheckHeader(const documents::inbound::Pedidos_XML::TXMLEncabezadoType& encabezado);
  void CheckCurrency(const std::string& moneda);
  void CheckDeliveryDate();
  void CheckBranch(const documents::inbound::Pedidos_XML::TXMLEncabezadoType& encabezado,
                   const std::string& almacen);
  void CheckQuoteOfOrder();
  // Writes or rewrites the header; false without a document id.
  bool WriteHeader(const documents::inbound::Pedidos_XML::TXMLEncabezadoType& encabezado);
  // Applies the document, links its quote and writes its free fields.
  void Close(const documents::inbound::Pedidos_XML::TXMLEncabezadoType& encabezado);
  // Gives a new order its folio and writes the new document's QXTARV_PEDIDOS
  // row: the last writes before the commit.
  void Record();
  bool Updating() const {
    return method_.folio_names_document_to_update && !folio_cotizacion_.empty();
  }

  const SalesMethod& method_;
  fb::Transaction& transaction_;
  const WallClock& clock_;
  UserDirectory& users_;
  SalesDocumentWriter writer_;
  PurchaseOrderGuard guard_;  // its turn lasts until the item's transaction has ended

  // The working values of the item in progress. Each failing check replaces
  // error_: the last one decides.
  Status error_;
  std::string folio_;
  std::string folio_cotizacion_;  // trimmed FolioTarvCotizacion
  Status update_lookup_error_;    // quotes: why the quote to rewrite cannot be
  int update_id_ = 0;             // quotes: the quote to rewrite
  int quote_id_ = 0;              // orders: the quote the order comes from
  std::string clave_cliente_;
  int cliente_id_ = 0;
  std::string cliente_nombre_;
  int moneda_id_ = 0;
  int cond_pago_id_ = 0;
  int vendedor_id_ = 0;
  std::string usuario_;
  std::string serie_;
  std::string fecha_entrega_;
  int via_embarque_id_ = 0;
  int almacen_id_ = 0;
  int sucursal_id_ = 0;
  std::string orden_compra_;
  int docto_ve_id_ = 0;
};

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_ORDERS_SALES_PASS_H_
