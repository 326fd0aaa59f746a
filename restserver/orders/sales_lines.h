#ifndef TARV_RESTSERVER_ORDERS_SALES_LINES_H_
#define TARV_RESTSERVER_ORDERS_SALES_LINES_H_

#include <string>

#include "documents/inbound/pedidos_xml.h"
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

  // Visits every Detalle in document order. The checks of names, units,
  // prices, discounts and totals run on every line, each failing one
  // replacing `error` (so the last failing check decides); the rounding
  // check, the article look-up and the write run only while `error` is
  // empty. Lines go into the document `docto_ve_id` from the warehouse
  // `almacen_id`. Database errors of the look-ups throw fb::Error; an
  // element that holds elements throws xml::XmlError.
  void Write(const documents::inbound::Pedidos_XML::TXMLDetallesType& detalles, int docto_ve_id,
             int almacen_id, std::string& error) const;

 private:
  void WriteOne(const documents::inbound::Pedidos_XML::TXMLDetalleType& detalle, int docto_ve_id,
                int almacen_id, std::string& error) const;
  // Whether the ERP's ROUND_PROD accepts the product of `unidades` and `precio`.
  bool RoundsWell(double unidades, double precio) const;

  fb::Transaction& transaction_;
  const SalesDocumentWriter& writer_;
};

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_ORDERS_SALES_LINES_H_
