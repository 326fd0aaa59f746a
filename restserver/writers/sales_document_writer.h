#ifndef TARV_RESTSERVER_WRITERS_SALES_DOCUMENT_WRITER_H_
#define TARV_RESTSERVER_WRITERS_SALES_DOCUMENT_WRITER_H_

#include <string>
#include <string_view>

#include "restserver/wall_clock.h"

namespace tarv::fb {
class Transaction;
}

namespace tarv::rest {

// The header values of an order ("P") or a quote ("C").
struct SalesHeader {
  std::string clave_cliente;
  std::string serie;                   // 1 to 3 characters, or empty for the warehouse's branch series
  std::string descripcion;             // only its first 200 characters are written
  std::string fecha_vigencia_entrega;  // "dd/mm/yyyy", or empty for none
  std::string tipo_docto;              // "P" or "C"
  std::string orden_compra;            // empty for none
  std::string usuario_creador;
  int cliente_id = 0;
  int almacen_id = 0;
  int moneda_id = 0;
  int cond_pago_id = 0;
  int via_embarque_id = 0;  // 0 for none
  int vendedor_id = 0;      // 0 for none
  int id_fol_cot = 0;       // the quote that ActualizaPedido rewrites
  int suc_id = 0;           // the branch; 0 for the head office "Matriz"
};

// One line of a sales document.
struct SalesLine {
  int docto_ve_id = 0;
  int articulo_id = 0;
  int almacen_id = 0;
  double unidades = 0;
  double precio_unitario = 0;
  double descuento = 0;  // percentage
  double imp_total = 0;  // the line's net total
  std::string clave_art;
  std::string notas;  // "[SALTO_LINEA]" or "|" start a new line
};

// Writes sales documents (orders and quotes) into the ERP: header with a folio
// from the series counter, lines, kit components, totals, and the links of an
// order to the quote it comes from. Everything goes into the caller's open
// transaction, which the writer never starts, commits or rolls back; a busy
// database (deadlock, lock or update conflict) is reported as
// "Red saturada, por favor inténtelo más tarde.".
class SalesDocumentWriter {
 public:
  // `clock` gives the purchase-order date of a header.
  SalesDocumentWriter(fb::Transaction& transaction, const WallClock& clock);

  // Inserts a new header of type `h.tipo_docto` with status "P", not applied,
  // and a folio of `h.serie`, which also goes to `folio` as soon as it is
  // taken. The new DOCTO_VE_ID with `error` cleared, or 0 with the reason in
  // `error`.
  int NuevoPedido(const SalesHeader& h, std::string& error, std::string& folio) const;

  // Rewrites the customer, warehouse, currency, terms, seller, route,
  // delivery date, purchase order and description of the document
  // `h.id_fol_cot`. That id with `error` cleared, or 0 with the reason.
  int ActualizaPedido(const SalesHeader& h, std::string& error) const;

  // Takes the next folio of the series: the counter is advanced by one atomic
  // update. The folio is the series followed by the number filled with zeros
  // to 9 characters in all. An empty series means the series of the
  // warehouse's branch, or, for a warehouse in no branch, the series "P" for
  // orders and "C" for quotes. Empty with the reason in `error` on failure;
  // `error` is left alone on success.
  std::string AsignaFolioFacVe(std::string_view serie, std::string_view tipo_docto, int almacen_id,
                               std::string& error) const;

  // True, with `error` naming the folio, when a document of the type already
  // has it; false with `error` cleared otherwise. Database errors throw.
  bool ExisteFolio(std::string_view folio, std::string_view tipo_docto, std::string& error) const;

  // Inserts a line: a kit article that is not stocked becomes a kit line whose
  // components are registered. Committed units follow the ERP's preferences
  // and never exceed the ordered or the available units, nor go below 0. The
  // new DOCTO_VE_DET_ID, or 0 with the reason in `error` (left alone on
  // success).
  int DetallePedido(const SalesLine& line, std::string& error) const;

  // Registers the components of the kit line `docto_ve_det_id`. False with
  // the reason in `error` on failure.
  bool RegistraComponentes(int docto_ve_det_id, std::string& error) const;

  // Computes the document's totals and marks it applied. False with the
  // reason in `error` on failure.
  bool AplicaDoctoVe(int docto_ve_id, std::string_view solo_lectura, std::string& error) const;

  // Links the order `pedido_ve_id` to the quote `id_cotizacion`, each quote
  // line to the order line of the same article, and marks the quote "E".
  // Database errors throw.
  void Crea_Ligas_Detalles(int id_cotizacion, int pedido_ve_id) const;

  // Links the order to the quote and marks the quote "E", unless the quote id
  // is not positive or the link exists. Database errors throw.
  void Crea_Ligas(int id_cotizacion, int pedido_ve_id) const;

 private:
  fb::Transaction& transaction_;
  const WallClock& clock_;
};

// The folio text of `number` in the series `serie`.
std::string FolioText(std::string_view serie, long long number);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_WRITERS_SALES_DOCUMENT_WRITER_H_
