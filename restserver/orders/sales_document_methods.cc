/*
 * Runs the order and quote REST bodies through one loop that writes each NuevoPedido item with its
 * own SalesPass and builds the XML reply. Each item's PassResult chooses its entry: the created
 * folio, a server stop, an already-recorded purchase order, a busy database or another refusal.
 * Every refusal except the recorded purchase order also writes an error row through the log.
 */
#include "restserver/orders/sales_document_methods.h"

#include "documents/inbound/pedidos_xml.h"
#include "platform/status/failure.h"
#include "platform/xml/document.h"
#include "restserver/call/server_stop.h"
#include "restserver/call/text_rules.h"
#include "restserver/orders/sales_method.h"
#include "restserver/orders/sales_pass.h"
#include "restserver/writers/write_failure.h"

namespace tarv::rest {

namespace {

namespace Pedidos_XML = documents::inbound::Pedidos_XML;

// Example: Entry("Pedido", "A1") gives "<Pedido>\r<Folio>A1</Folio>\r</Pedido>\r"; lines end in CR
// alone.
std::string Entry(const std::string& tag, const std::string& folio) {
  return "<" + tag + ">\r<Folio>" + EscapeXmlText(folio) + "</Folio>\r</" + tag + ">\r";
}

// Refusals always use the Pedido tag, also in a quote reply.
std::string RefusedEntry(const std::string& folio, const std::string& reason) {
  return "<Pedido>\r<Folio>" + EscapeXmlText(folio) + "</Folio>\r<Error>" + EscapeXmlText(reason) +
         "</Error>\r</Pedido>\r";
}

std::string RunPasses(const SalesMethod& method, fb::Transaction& transaction,
                      const WallClock& clock, UserDirectory& users, std::string_view xml_envio,
                      ErrorLog& log) {
  // A text that is empty after TrimValue answers the bare message without the reply root.
  if (TrimValue(xml_envio).empty()) {
    log.Write("XML Incorrecto.");
    return "XML Incorrecto.";
  }
  xml::Document document;
  document.SetText(xml_envio);
  const auto pedidos = Pedidos_XML::GetPedidos(document);

  std::string entries;
  bool written = false;  // an item of this call is committed
  const int count = pedidos.Count();
  for (int i = 0; i < count; ++i) {
    // Each item gets its own SalesPass, built from the same transaction, clock and users.
    const PassResult result =
        SalesPass(method, transaction, clock, users).Run(pedidos.Get_NuevoPedido(i));
    const Status& status = result.status;
    if (status.ok()) {
      written = true;
      entries += Entry(method.created_tag, result.folio);
    } else if (status.IsStopping()) {
      // Left for the server's stop. A call that has written nothing is refused as a whole, as the
      // stop refuses calls; one that has must still say what it wrote.
      if (!written) throw Failure(StoppedWork());
      entries += RefusedEntry("", kStoppedCallText);
      log.Write(kStoppedCallText);
    } else if (result.purchase_order_recorded) {
      entries += RefusedEntry(result.folio, status.message());
    } else if (status.IsBusy()) {
      entries += RefusedEntry("", kBusyNetworkMessage);
      // The error row adds " Deadlock " after the busy text; the reply entry carries the text
      // alone.
      log.Write(std::string(kBusyNetworkMessage) + " Deadlock ");
    } else {
      entries += RefusedEntry("", status.message());
      log.Write(status.message());
    }
  }
  // Example: two orders written answer "<Pedidos>\r", then their two entries, then "</Pedidos>"; a
  // document with no items answers only the root pair.
  return "<" + std::string(method.reply_root) + ">\r" + entries + "</" + method.reply_root + ">";
}

}  // namespace

std::string updateREST_NUEVO_PEDIDO(fb::Transaction& transaction, const WallClock& clock,
                                    UserDirectory& users, std::string_view xml_envio,
                                    ErrorLog& log) {
  return RunPasses(kOrderMethod, transaction, clock, users, xml_envio, log);
}

std::string updateREST_NUEVO_MODIF_COTIZACION(fb::Transaction& transaction, const WallClock& clock,
                                              UserDirectory& users, std::string_view xml_envio,
                                              ErrorLog& log) {
  return RunPasses(kQuoteMethod, transaction, clock, users, xml_envio, log);
}

}  // namespace tarv::rest
