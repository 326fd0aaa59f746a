#ifndef TARV_SERVICE_BUILDERS_BUILDERS_H_
#define TARV_SERVICE_BUILDERS_BUILDERS_H_

#include <functional>
#include <string>

#include "platform/firebird/transaction.h"
#include "platform/status/result.h"
#include "service/builders/article_customer_items.h"
#include "service/builders/catalogue_texts.h"
#include "service/builders/element_lookups.h"
#include "service/builders/free_fields.h"

namespace tarv::service::builders {

// The builders of the documents that the send cycles post. Each reads one
// element of the company database in the read transaction and returns the
// document's text, trimmed. On any failure it returns the failure, with the
// failing exception's message, and restarts the read transaction; it never
// throws. An element that no longer exists gives the empty root.
//
// Every value is safe inside the platform's JSON body (see value_forms.h);
// numbers are written with "." and no trailing zeros, dates as dd/mm/yyyy,
// whatever the process's locale.
class Builders {
 public:
  // `read` is the cycles' read transaction, active when a builder is called;
  // `restart_read` rolls it back and starts it again after a failure (the
  // service's IniciarTrans).
  Builders(fb::Transaction& read, std::function<void()> restart_read);

  // Forgets every value the builders keep between elements (catalogue names,
  // free-field definitions). Each send cycle calls it when it starts, so that
  // what a cycle reads is never older than the cycle.
  void BeginCycle();

  // The "Articulos" document of one article (metodo "Productos").
  Result<std::string> BuildArticulos(int articulo_id);
  // The "Clientes" document of one customer; empty when the customer has no
  // main address or no customer type.
  Result<std::string> BuildClientes(int cliente_id);
  // The "Precios" document of one row of PRECIOS_ARTICULOS.
  Result<std::string> BuildPrecios(int precio_articulo_id);
  // The "Consolidados" document: an article's stock available in every warehouse.
  Result<std::string> BuildConsolidados(int articulo_id);
  // The "Pedidos" document: an order's folio and status.
  Result<std::string> BuildPedidos(int docto_ve_id);
  // The "VentasMostrador" document of one counter sale with all its lines.
  Result<std::string> BuildVentasMostrador(int docto_pv_id);
  // The "Almacenes" document of one warehouse, one item per key row.
  Result<std::string> BuildAlmacenes(int almacen_id);
  // The "Cotizaciones" text of one quote: header, free fields, lines and the
  // components of its kit lines.
  Result<std::string> BuildCotizaciones(int docto_ve_id);

 private:
  // The common frame: runs `fill` and trims its text; a failure is returned,
  // after the kept values are forgotten and the read transaction restarted.
  Result<std::string> Build(const std::function<std::string()>& fill);
  // Forgets the catalogue names and free-field definitions kept.
  void ForgetKeptValues();

  fb::Transaction& read_;
  std::function<void()> restart_read_;
  CatalogueTexts catalogue_texts_;
  FreeFieldReader free_fields_;
  ElementLookups lookups_;
  ArticleCustomerItems article_customer_items_;
};

// The "UltimasFechasCompras" text of one purchase, one entry per article, and
// the purchase's folio ("" when it has no lines), which the purchase cycle
// logs. Throws on a database failure: that cycle catches its own errors.
struct UltimasFechasCompras {
  std::string text;
  std::string folio;
};
UltimasFechasCompras TextoUltimasFechasCompras(fb::Transaction& read, int docto_cm_id);

}  // namespace tarv::service::builders

#endif  // TARV_SERVICE_BUILDERS_BUILDERS_H_
