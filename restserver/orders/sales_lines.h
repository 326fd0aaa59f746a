#ifndef TARV_RESTSERVER_ORDERS_SALES_LINES_H_
#define TARV_RESTSERVER_ORDERS_SALES_LINES_H_

#include <string>

#include "documents/inbound/pedidos_xml.h"
#include "platform/status/status.h"
#include "restserver/writers/sales_document_writer.h"

namespace tarv::fb {
class Transaction;
}

namespace tarv::rest {

// The lines of one order or quote: each Detalle checked and, while the item
// has no error, written through the sales document writer.
class SalesLines {
 public:
  SalesLines(fb::Transaction& transaction, const SalesDocumentWriter& writer);

  // Visits every Detalle in document order, after the item's failure so far
  // (`so_far`). The checks of names, units, prices, discounts and totals run
  // on every line, and the last failing check decides the result (kRefused);
  // the rounding check, the article look-up and the write run only while
  // nothing has failed. Lines go into the document `docto_ve_id` from the
  // warehouse `almacen_id`. OK when every line is written. Database errors of
  // the look-ups throw fb::Error; an element that holds elements throws
  // xml::XmlError; once the server's stop grace has ended, no further line is
  // begun: Failure(StoppedWork()) is thrown.
  Status Write(const documents::inbound::Pedidos_XML::TXMLDetallesType& detalles, int docto_ve_id,
               int almacen_id, Status so_far) const;

 private:
  // One line, after the lines that ended in `so_far`: `so_far`, or the
  // failure of this line's last failing check or of its write.
  Status WriteOne(const documents::inbound::Pedidos_XML::TXMLDetalleType& detalle, int docto_ve_id,
                  int almacen_id, Status so_far) const;
  // Whether the ERP's ROUND_PROD accepts the product of `unidades` and `precio`.
  bool RoundsWell(double unidades, double precio) const;

  fb::Transaction& transaction_;
  const SalesDocumentWriter& writer_;
};

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_ORDERS_SALES_LINES_H_
