#ifndef TARV_RESTSERVER_ORDERS_SALES_PASS_H_
#define TARV_RESTSERVER_ORDERS_SALES_PASS_H_

#include <string>

#include "documents/inbound/pedidos_xml.h"
#include "platform/status/result.h"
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
  // OK when the document was written and committed; otherwise why it was
  // not: of kind kBusy when another transaction held what the item needed,
  // kRefused when a check or the ERP's data refused it.
  Status status;
  // Nothing was written because an order not cancelled carries the item's
  // purchase order already: `status` is kPurchaseOrderRecorded (of kind
  // kAlreadyExists) and `folio` that order's.
  bool purchase_order_recorded = false;
};

// One item (NuevoPedido) of an order or quote document, in a transaction of
// its own: checked (customer found by key or created, header values checked
// and resolved to ERP ids), then written (header, lines, totals, the link to
// its quote, free fields, its folio and its QXTARV_PEDIDOS row) and
// committed. Any failure on the way, a database error included, rolls back
// the whole item and is reported in its result; nothing of a failed item
// stays. An order takes its folio only at the end, so that other orders of
// its series wait for it no longer than its last writes and its commit.
class SalesPass {
 public:
  SalesPass(const SalesMethod& method, fb::Transaction& transaction, const WallClock& clock,
            UserDirectory& users);

  // Runs the item on `transaction` (rolled back when open, then started) and
  // leaves it committed on success, rolled back otherwise. Never throws. One
  // SalesPass runs one item.
  PassResult Run(const documents::inbound::Pedidos_XML::TXMLNuevoPedidoType& item);

 private:
  // What the checks of an item resolve.
  struct CheckedItem {
    SalesHeader header;
    std::string folio_cotizacion;  // trimmed FolioTarvCotizacion
    int quote_id = 0;              // orders: the open quote the order comes from; 0 for none
    int update_id = 0;             // quotes: the quote rewritten; 0 when the folio names none
  };
  // The customer of an item, as the ERP records it.
  struct Customer {
    int cliente_id = 0;
    std::string clave;  // the document's trimmed key
    std::string nombre;
    int moneda_id = 0;
    int cond_pago_id = 0;
    int vendedor_id = 0;
  };

  PassResult Steps(const documents::inbound::Pedidos_XML::TXMLNuevoPedidoType& item);

  // --- The checks.
  // Every check of the item in its order: the header to write, or the
  // failure of the last check that failed.
  Result<CheckedItem> Check(const documents::inbound::Pedidos_XML::TXMLNuevoPedidoType& item);
  // Quotes: the quote `folio` names, by the exact folio, with the refusal of
  // one cancelled or delivered.
  struct DocumentToUpdate {
    int id = 0;
    Status refusal;
  };
  DocumentToUpdate LookUpDocumentToUpdate(const std::string& folio);
  // The customer found by key, or created from the document when its checks
  // pass. `failure` is the item's failure before the customer's checks (a
  // quote's refusal), which counts when the customer is not found.
  Result<Customer> ResolveCustomer(const documents::inbound::Pedidos_XML::TXMLClienteType& cliente,
                                   Status failure);
  Customer ReadCustomer(int cliente_id, const std::string& clave);
  // The refusal of a delivery date that does not convert or is before the
  // database server's date; OK for none.
  Status CheckDeliveryDate(const std::string& fecha_entrega);
  // Orders: the open quote `folio` names and its customer; zeros for none.
  struct OpenQuote {
    int id = 0;
    int cliente_id = 0;
  };
  OpenQuote LookUpOpenQuote(const std::string& folio);

  // --- The writing.
  // Writes a checked item; its folio, or the failure.
  Result<std::string> Write(const CheckedItem& checked,
                            const documents::inbound::Pedidos_XML::TXMLNuevoPedidoType& item);
  // Writes or rewrites the header.
  Result<NewHeader> WriteHeader(const CheckedItem& checked);
  // Deletes the lines of a rewritten quote.
  Status DeleteLines(int docto_ve_id);
  // Applies the document, links its quote and writes its free fields.
  Status Close(const CheckedItem& checked, int docto_ve_id,
               const documents::inbound::Pedidos_XML::TXMLEncabezadoType& encabezado);
  // Gives a new order its folio and writes the new document's QXTARV_PEDIDOS
  // row: the last writes before the commit. The document's folio.
  Result<std::string> Record(const CheckedItem& checked, const NewHeader& header);

  // Quotes: whether the item rewrites the quote that `folio_cotizacion` names.
  bool Rewrites(const std::string& folio_cotizacion) const {
    return method_.folio_names_document_to_update && !folio_cotizacion.empty();
  }

  const SalesMethod& method_;
  fb::Transaction& transaction_;
  const WallClock& clock_;
  UserDirectory& users_;
  SalesDocumentWriter writer_;
  PurchaseOrderGuard guard_;  // its turn lasts until the item's transaction has ended
};

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_ORDERS_SALES_PASS_H_
