/*
 * Defines the two fixed configurations that the shared sales pass reads: one for orders, with
 * document type 'P', and one for quotes, with 'C'. Each one sets which checks run, when the folio
 * is taken, the failure prefixes, the free-field table and the reply tags.
 */
#include "restserver/orders/sales_method.h"

namespace tarv::rest {

// Orders take their folio just before the commit, answer purchase orders already recorded, and
// fail when the free-field row cannot be inserted.
const SalesMethod kOrderMethod{
    .tipo_docto = "P",
    .customer_checks = CustomerChecksOf::kOrders,
    .folio_names_document_to_update = false,
    .currency_from_header = true,
    .branch_check_needs_no_error = true,
    .answers_recorded_purchase_orders = true,
    .free_field_row_required = true,
    .folio_timing = FolioTiming::kBeforeCommit,
    .header_failure_prefix = "Error al crear el pedido: ",
    .free_field_failure_prefix = "Ocurrió un error al aplicar el pedido. ",
    .free_fields = &kOrderFreeFields,
    .reply_root = "Pedidos",
    .created_tag = "Pedido",
};

// The null free-field prefix makes a quote's free-field failure go through RecordFailure.
const SalesMethod kQuoteMethod{
    .tipo_docto = "C",
    .customer_checks = CustomerChecksOf::kQuotes,
    .folio_names_document_to_update = true,
    .currency_from_header = false,
    .branch_check_needs_no_error = false,
    .answers_recorded_purchase_orders = false,
    .free_field_row_required = false,
    .folio_timing = FolioTiming::kAtHeader,
    .header_failure_prefix = "Error al crear la cotización: ",
    .free_field_failure_prefix = nullptr,
    .free_fields = &kQuoteFreeFields,
    .reply_root = "Cotizaciones",
    .created_tag = "Cotizacion",
};

}  // namespace tarv::rest
