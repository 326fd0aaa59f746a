// REST_EXISTENCIA_ARTICULOS: available stock of a list of article keys.
#include <cstdint>
#include <string>

#include "documents/inbound/consulta_articulos_xml.h"
#include "platform/firebird/statement.h"
#include "platform/xml/xml_error.h"
#include "restserver/call/text_rules.h"
#include "restserver/queries/general_number.h"
#include "restserver/queries/query_methods.h"
#include "restserver/queries/reply_text.h"

namespace tarv::rest::queries {
namespace {

namespace ConsultaArticulos_XML = documents::inbound::ConsultaArticulos_XML;

// The longest article key the ERP stores, in characters.
constexpr std::size_t kMaxKeyLength = 20;

// Builds the reply item of a key that could not be looked up: stock is always 0 and the message
// goes in an Error element, so one bad key does not end the whole reply.
std::string ErrorItem(std::string_view key, std::string_view error) {
  return std::string("<Articulo>") + kCr + Element("Clave", key) + "<Existencia>0</Existencia>" +
         kCr + Element("Error", error) + "</Articulo>" + kCr;
}

// The trimmed key of `articulo`, or the error that keeps it from being looked up.
std::string ReadKey(const ConsultaArticulos_XML::TXMLArticuloType& articulo, std::string& error) {
  std::string key;
  try {
    key = TrimValue(articulo.Get_Clave());
    if (key.empty()) error = "Ingrese la clave del artículo.";
  } catch (const xml::XmlError&) {
    error = "La clave del articulo es incorrecta.";
  }
  // The length check runs even after an earlier error and replaces its message; it counts
  // characters rather than bytes, and an unreadable key stays empty so it never trips this check.
  if (CharacterCount(key) > kMaxKeyLength) {
    error = key + " " + "La clave del artículo excede el tamaño permitido.";
  }
  return key;
}

}  // namespace

std::string updateREST_EXISTENCIA_ARTICULOS(QueryCall& call) {
  const std::string& xml_envio = call.args().Text("XML_ENVIO");
  if (xml_envio.empty()) {
    call.LogError("XML Incorrecto.");
    return "XML Incorrecto.";
  }
  xml::Document xml_webservice;
  xml_webservice.SetText(xml_envio);
  ConsultaArticulos_XML::TXMLArticulosType articulos =
      ConsultaArticulos_XML::GetArticulos(xml_webservice);

  fb::Transaction& transaction = call.transaction();
  fb::Statement ib_query(transaction,
                         "SELECT ARTICULO_ID \n"
                         "FROM CLAVES_ARTICULOS \n"
                         "WHERE CLAVE_ARTICULO = :CLAVE_ARTICULO ");
  fb::Statement sp_calc_tot_arts(
      transaction, "EXECUTE PROCEDURE CALC_DISP_ARTALM( :V_ARTICULO_ID, :V_ALMACEN_ID );");

  std::string items;
  for (int i = 0; i < articulos.Count(); ++i) {
    call.RestartTrans();
    std::string error;
    std::string key = ReadKey(articulos.Get_Articulo(i), error);
    if (!error.empty()) {
      items += ErrorItem(key, error);
      call.LogError(error);
      continue;
    }
    ib_query.SetText("CLAVE_ARTICULO", key);
    ib_query.Open();
    // A missing row yields 0, and any id below 1 is treated as an unregistered key by the next
    // check.
    std::int64_t article_id = ib_query.Fetch() ? ib_query.GetInt("ARTICULO_ID") : 0;
    // Closing the cursor lets the same prepared statement be reopened with the next item's key.
    ib_query.Close();
    if (article_id < 1) {
      error = "La clave del artículo no se encuentra registrada en Microsip";
      items += ErrorItem(key, error);
      call.LogError(key + " - " + error);
      continue;
    }
    sp_calc_tot_arts.SetInt("V_ARTICULO_ID", article_id);
    // Warehouse 0 is passed for every key; the header documents the result as stock of all
    // warehouses.
    sp_calc_tot_arts.SetInt("V_ALMACEN_ID", 0);
    sp_calc_tot_arts.Execute();
    // EXIS_DISP goes through GeneralNumber, so 12.50 appears as 12.5 and 3.0 as 3 whatever the
    // process locale.
    items += std::string("<Articulo>") + kCr + Element("Clave", key) +
             Element("Existencia", GeneralNumber(sp_calc_tot_arts.GetDouble("EXIS_DISP"))) +
             "</Articulo>" + kCr;
  }
  // With no items the reply holds only the opening and closing Articulos tags.
  return std::string("<Articulos>") + kCr + items + "</Articulos>";
}

}  // namespace tarv::rest::queries
