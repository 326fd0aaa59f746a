#ifndef TARV_RESTSERVER_ORDERS_SALES_METHOD_H_
#define TARV_RESTSERVER_ORDERS_SALES_METHOD_H_

#include "restserver/writers/customer_checks.h"
#include "restserver/writers/free_fields.h"
#include "restserver/writers/sales_document_writer.h"

namespace tarv::rest {

// What tells the order method from the quote method: both run the same pass
// over each NuevoPedido item of a Pedidos document.
struct SalesMethod {
  const char* tipo_docto;  // "P" orders, "C" quotes
  CustomerChecksOf customer_checks;  // of a customer not found by its key

  // Quotes: FolioTarvCotizacion names the quote that the item rewrites.
  // Orders: it names the open quote the order comes from, which the order is
  // linked to.
  bool folio_names_document_to_update;
  // Orders: a header Moneda replaces the customer's currency.
  bool currency_from_header;
  // Orders: the branch check runs only while no earlier check failed.
  bool branch_check_needs_no_error;
  // Orders: a purchase order already recorded is answered with its folio.
  bool answers_recorded_purchase_orders;
  // Orders: a free-field row that cannot be inserted fails the item; quotes
  // ignore it (a rewritten quote has its row already).
  bool free_field_row_required;
  // Orders take their folio just before the commit; quotes as the header is
  // written, since the insert trigger of a quote records its folio.
  FolioTiming folio_timing;

  const char* header_failure_prefix;  // before the header writer's reason
  const char*
      free_field_failure_prefix;  // before a free field's failure; nullptr: the record's texts
  const FreeFieldTable* free_fields;

  const char* reply_root;   // "Pedidos", "Cotizaciones"
  const char* created_tag;  // the entry of a created document; refused ones are "Pedido" in both
};

extern const SalesMethod kOrderMethod;
extern const SalesMethod kQuoteMethod;

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_ORDERS_SALES_METHOD_H_
