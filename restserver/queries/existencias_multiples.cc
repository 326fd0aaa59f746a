// REST_EXISTENCIAS_MULTIPLES: stock detail of a list of articles given by their ERP ids.
#include <charconv>
#include <cstdint>
#include <exception>
#include <string>

#include "documents/inbound/consulta_articulos_xml.h"
#include "platform/firebird/statement.h"
#include "restserver/call/text_rules.h"
#include "restserver/queries/erp_lookups.h"
#include "restserver/queries/query_methods.h"
#include "restserver/queries/reply_text.h"
#include "restserver/queries/stock_blocks.h"

namespace tarv::rest::queries {
namespace {

namespace ConsultaArticulos_XML = documents::inbound::ConsultaArticulos_XML;

// `text` as a whole decimal number of 32 bits; 0 when it is not one.
std::int32_t DecimalId(std::string_view text) {
  // A leading plus is dropped because from_chars rejects it: "+42" reads as 42, while " 42", "4x",
  // an empty text or a value beyond 32 bits give 0 because the whole text must parse into range.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int32_t id = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  return error == std::errc() && end == text.data() + text.size() && !text.empty() ? id : 0;
}

struct Article {
  std::int64_t id = 0;
  std::string name;
};

// The article whose id the item's Clave holds; id 0 when the element cannot be read, is no
// number, or names no article, or the lookup fails.
Article FindArticle(fb::Statement& ib_query, const ConsultaArticulos_XML::TXMLArticuloType& item) {
  Article article;
  try {
    // An unparsable Clave binds 0; article.id stays 0 unless a row is actually fetched.
    ib_query.SetInt("ARTICULO_ID", DecimalId(TrimValue(item.Get_Clave())));
    ib_query.Open();
    if (ib_query.Fetch()) {
      article.id = ib_query.GetInt("ARTICULO_ID");
      article.name = TrimValue(ib_query.GetText("NOMBRE"));
    }
    ib_query.Close();
  } catch (const std::exception&) {
    // Any failure, an unreadable Clave included, resets the result to id 0, so the item becomes an
    // empty Articulo instead of ending the call.
    article = {};
  }
  return article;
}

}  // namespace

std::string updateREST_EXISTENCIAS_MULTIPLES(QueryCall& call) {
  fb::Transaction& transaction = call.transaction();
  const std::string clave_almacen = TrimValue(call.args().Text("ClaveAlmacen"));
  // The warehouse key is resolved once, before the loop and before XML_ENVIO is checked; an
  // unknown key gives 0, which below selects no blocks, so every found article gets the empty
  // block.
  const std::int64_t warehouse_id =
      clave_almacen.empty() ? 0 : WarehouseIdByKey(transaction, clave_almacen);

  const std::string& xml_envio = call.args().Text("XML_ENVIO");
  if (xml_envio.empty()) {
    call.LogError("XML Incorrecto.");
    return "XML Incorrecto.";
  }
  xml::Document xml_webservice;
  xml_webservice.SetText(xml_envio);
  ConsultaArticulos_XML::TXMLArticulosType articulos =
      ConsultaArticulos_XML::GetArticulos(xml_webservice);

  fb::Statement ib_query(transaction,
                         "SELECT ARTICULO_ID, NOMBRE \n"
                         "FROM ARTICULOS \n"
                         "WHERE ARTICULO_ID = :ARTICULO_ID ");
  StockBlocks stock(transaction);
  std::string items;
  for (int i = 0; i < articulos.Count(); ++i) {
    call.RestartTrans();
    const Article article = FindArticle(ib_query, articulos.Get_Articulo(i));
    items += std::string("<Articulo>") + kCr;
    if (article.id > 0) {
      // The last cost is read once per article and passed to whichever block builder runs.
      const std::string last_cost = stock.LastCost(article.id);
      std::string blocks;
      // An empty key means every keyed warehouse; a key that resolved to an id means that
      // warehouse only.
      if (clave_almacen.empty() && warehouse_id == 0) {
        blocks = stock.AllWarehouses(article.name, article.id, last_cost);
      } else if (warehouse_id > 0) {
        blocks = stock.Block(clave_almacen, article.name, article.id, warehouse_id, last_cost);
      }
      // A found article always gets at least the empty stock block; an unknown one gets none and
      // stays an empty Articulo element.
      items += blocks.empty() ? std::string(kEmptyStockBlock) : blocks;
    }
    items += std::string("</Articulo>") + kCr;
  }
  return std::string("<Existencias>") + kCr + items + "</Existencias>";
}

}  // namespace tarv::rest::queries
