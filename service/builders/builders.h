#ifndef TARV_SERVICE_BUILDERS_BUILDERS_H_
#define TARV_SERVICE_BUILDERS_BUILDERS_H_

#include <functional>
#include <string>

#include "platform/firebird/transaction.h"
#include "service/builders/article_customer_items.h"
#include "service/builders/catalogue_texts.h"
#include "service/builders/element_lookups.h"
#include "service/builders/free_fields.h"

namespace tarv::service::builders {

// The builders of the documents that the send cycles post. Each reads one
// element of the company database in the read transaction and returns the
// document's text, trimmed, with `error` emptied. On any failure it returns ""
// with the failure's message in `error`, and restarts the read transaction;
// it never throws. An element that no longer exists gives the empty root.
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
  std::string EnviarArticulo(int articulo_id, std::string& error);
  // The "Clientes" document of one customer; empty when the customer has no
  // main address or no customer type.
  std::string EnviarCliente(int cliente_id, std::string& error);
  // The "Precios" document of one row of PRECIOS_ARTICULOS.
  std::string EnviarPreciosArt(int precio_articulo_id, std::string& error);
  // The "Consolidados" document: an article's stock available in every warehouse.
  std::string EnviarExiConArt(int articulo_id, std::string& error);
  // The "Pedidos" document: an order's folio and status.
  std::string EnviarPedido(int docto_ve_id, std::string& error);
  // The "VentasMostrador" document of one counter sale with all its lines.
  std::string EnviarVentaMostrador(int docto_pv_id, std::string& error);
  // The "Almacenes" document of one warehouse, one item per key row.
  std::string EnviarAlmacen(int almacen_id, std::string& error);
  // The "Cotizaciones" text of one quote: header, free fields, lines and the
  // components of its kit lines.
  std::string EnviarCotizacion(int docto_ve_id, std::string& error);

 private:
  // The common frame: runs `fill`, trims its text, and turns a failure into
  // `error`, forgotten kept values and a restarted read transaction.
  std::string Build(std::string& error, const std::function<std::string()>& fill);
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
