#ifndef TARV_RESTSERVER_WRITERS_SALES_DOCUMENT_WRITER_H_
#define TARV_RESTSERVER_WRITERS_SALES_DOCUMENT_WRITER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/status/result.h"
#include "restserver/call/wall_clock.h"
#include "restserver/writers/folio_turns.h"

namespace tarv::fb {
class Transaction;
}

namespace tarv::rest {

// When a new header gets its folio.
enum class FolioTiming {
  // As the header is written, so that the insert triggers of DOCTOS_VE see it (the product's
  // trigger records a new quote's folio in the quote's event).
  kAtHeader,
  // Just before the caller commits (TakeFolio): the header is written with a stand-in folio unique
  // to the document, so that the series' counter row is held only for the end of the transaction
  // instead of from the header on.
  kBeforeCommit,
};

// The header values of an order ("P") or a quote ("C").
struct SalesHeader {
  std::string clave_cliente;
  std::string serie;        // 1 to 3 characters, or empty for the warehouse's branch series
  std::string descripcion;  // only its first 200 characters are written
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
  FolioTiming folio_timing = FolioTiming::kAtHeader;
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

// A header NuevoPedido wrote.
struct NewHeader {
  int docto_ve_id = 0;
  std::string folio;
};

// Writes sales documents (orders and quotes) into the ERP: header with a folio
// from the series counter, lines, kit components, totals, and the links of an
// order to the quote it comes from. Everything goes into the caller's open
// transaction, which the writer never starts, commits or rolls back. A failure
// of a busy database (deadlock, lock or update conflict) is of kind kBusy,
// with the database's message; its reply text is formed by the caller.
//
// A writer that advances a series' counter does so in its turn among the
// writers of this process (FolioTurns::OfProcess()) and keeps the turn until
// ReleaseFolioTurn() or its end: the caller ends its transaction first.
class SalesDocumentWriter {
 public:
  // `clock` gives the purchase-order date of a header.
  SalesDocumentWriter(fb::Transaction& transaction, const WallClock& clock);

  // Inserts a new header of type `h.tipo_docto` with status "P", not applied,
  // and a folio of `h.serie`: the new DOCTO_VE_ID and its folio, or the
  // failure: kRefused for a delivery date that does not convert ("Error en la
  // fecha de entrega."), a customer given up ("El cliente está dado de
  // baja."), no head office and "Serie: " + the reason when the series gives
  // no folio; kAlreadyExists ("Existe Serie: Ya existe un documento con el
  // folio " + folio) when a document of the type has the folio.
  //
  // With FolioTiming::kBeforeCommit the counter is only read: the folio is the
  // folio the series would give now, checked against the documents as a
  // taken folio would be, the header holds a stand-in, and TakeFolio() gives
  // the document its folio later in the same transaction.
  Result<NewHeader> NuevoPedido(const SalesHeader& h);

  // After NuevoPedido with FolioTiming::kBeforeCommit: takes the next folio of
  // the header's series, in this writer's turn, and writes it into the
  // header; returns it. Fails when a document of the type already has it
  // ("Existe Serie: Ya existe un documento con el folio " + folio) or the
  // series stays busy. Call it as late as the transaction allows: the counter
  // row is held from here to the commit.
  Result<std::string> TakeFolio();

  // Gives up the turn on the series whose counter this writer advanced; call
  // it once the transaction has ended.
  void ReleaseFolioTurn() { turn_.Release(); }

  // Rewrites the customer, warehouse, currency, terms, seller, route,
  // delivery date, purchase order and description of the document
  // `h.id_fol_cot`. That id, or the failure (the refusals of the delivery
  // date and the customer's status as for NuevoPedido).
  Result<int> ActualizaPedido(const SalesHeader& h) const;

  // Takes the next folio of the series: the counter is advanced by one atomic
  // update. The folio is the series followed by the number filled with zeros
  // to 9 characters in all. An empty series means the series of the
  // warehouse's branch, or, for a warehouse in no branch, the series "P" for
  // orders and "C" for quotes. The folio, or the failure.
  Result<std::string> AsignaFolioFacVe(std::string_view serie, std::string_view tipo_docto,
                                       int almacen_id);

  // Of kind kAlreadyExists, naming the folio, when a document of the type
  // already has it; OK otherwise. Database errors throw.
  Status ExisteFolio(std::string_view folio, std::string_view tipo_docto) const;

  // Inserts a line: a kit article that is not stocked becomes a kit line whose
  // components are registered. Committed units follow the ERP's preferences
  // and never exceed the ordered or the available units, nor go below 0. The
  // new DOCTO_VE_DET_ID, or the failure.
  Result<int> DetallePedido(const SalesLine& line) const;

  // Registers the components of the kit line `docto_ve_det_id`.
  Status RegistraComponentes(int docto_ve_det_id) const;

  // Computes the document's totals and marks it applied.
  Status AplicaDoctoVe(int docto_ve_id, std::string_view solo_lectura) const;

  // Links the order `pedido_ve_id` to the quote `id_cotizacion`, each quote
  // line to the order line of the same article, and marks the quote "E".
  // Database errors throw.
  void Crea_Ligas_Detalles(int id_cotizacion, int pedido_ve_id) const;

  // Links the order to the quote and marks the quote "E", unless the quote id
  // is not positive or the link exists. Database errors throw.
  void Crea_Ligas(int id_cotizacion, int pedido_ve_id) const;

 private:
  // The counter row of a series, with the number it would give now.
  struct FolioCounter {
    std::int64_t id = 0;
    std::string serie;  // as the folio starts: after the fall-back to "P" or "C"
    std::int64_t next_number = 0;
  };
  // A header written with a stand-in folio, waiting for TakeFolio().
  struct PendingFolio {
    FolioCounter counter;
    std::string tipo_docto;
    int docto_ve_id = 0;
  };

  // The counter row that a document of `tipo_docto` in `serie` from the
  // warehouse `almacen_id` draws from; refused (kRefused) with "No existe la
  // serie ..." when there is none. Database errors throw fb::Error.
  Result<FolioCounter> CounterOf(std::string_view serie, std::string_view tipo_docto,
                                 int almacen_id) const;
  // Advances `counter` by one in this writer's turn; the folio of the number
  // it held.
  std::string AdvanceInTurn(const FolioCounter& counter);

  fb::Transaction& transaction_;
  const WallClock& clock_;
  FolioTurns::Turn turn_;
  std::optional<PendingFolio> pending_;
};

// The folio text of `number` in the series `serie`.
std::string FolioText(std::string_view serie, long long number);

// The folio a header of `docto_ve_id` holds until it takes its own: unique to
// the document, and unlike every folio of a series, whose last character is a
// digit.
std::string StandInFolio(int docto_ve_id);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_WRITERS_SALES_DOCUMENT_WRITER_H_
