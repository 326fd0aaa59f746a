/*
 * Builds the table of the Metodo class's REST methods and publishes it. BuildMethods fills one
 * MetodoMethod per call with its parameters, trace word, error prefix, input trace and body.
 * MetodoClass wraps each entry through ServerMethodOf into the server class named Metodo. The
 * input-trace functions turn a call's arguments into the text the request trace records. The body
 * adapters hand each implementation the parts of the call it takes. The table is built once and
 * lives for the whole program, which the server methods' references to its entries need.
 */
#include "restserver/metodo.h"

#include "restserver/call_frame.h"
#include "restserver/orders/sales_document_methods.h"
#include "restserver/queries/general_number.h"
#include "restserver/queries/query_methods.h"
#include "restserver/writers/nuevo_cliente_method.h"

namespace tarv::rest {
namespace {

using http::ParamType;

// --- Input traces of the request trace files.

std::string NoTrace(const MethodArguments&) { return {}; }

// XML methods trace their XML document as sent; GeneraLogs cuts it to kTraceInputLimit bytes.
std::string XmlTrace(const MethodArguments& args) { return args.Text("XML_ENVIO"); }

// Every field is traced as text, even when empty, in a fixed order: "FECHA_INICIO: a FECHA_FINAL:
// b Estatus: c FOLIO: d".
std::string PedidosTrace(const MethodArguments& args) {
  return "FECHA_INICIO: " + args.Text("FECHA_INICIO") +
         " FECHA_FINAL: " + args.Text("FECHA_FINAL") + " Estatus: " + args.Text("Estatus") +
         " FOLIO: " + args.Text("FOLIO");
}

// The two text fields come first, then the integer ids, written in decimal by std::to_string.
std::string ExistenciasTrace(const MethodArguments& args) {
  return "ClaveAlmacen: " + args.Text("ClaveAlmacen") +
         " NombreArticulo: " + args.Text("NombreArticulo") +
         " AlmacenId: " + std::to_string(args.Integer("AlmacenId")) +
         " ArticuloId: " + std::to_string(args.Integer("ArticuloId"));
}

std::string ArticuloTrace(const MethodArguments& args) {
  return "NombreArticulo: " + args.Text("NombreArticulo") +
         " ArticuloId: " + std::to_string(args.Integer("ArticuloId"));
}

// Unidades as the reply shows it.
std::string DescuentosTrace(const MethodArguments& args) {
  // Example: for Unidades 2.5 the text ends with "Unidades:" directly followed by GeneralNumber's
  // text for 2.5, with no space after the colon.
  return "NombreCliente: " + args.Text("NombreCliente") +
         " NombreArticulo: " + args.Text("NombreArticulo") +
         " ClienteId: " + std::to_string(args.Integer("ClienteId")) +
         " ArticuloId: " + std::to_string(args.Integer("ArticuloId")) +
         " Unidades:" + queries::GeneralNumber(args.Float("Unidades"));
}

// REST_NUEVO_CLIENTE: the customer writer, with its error rows written by the call.
std::string NuevoCliente(MethodCall& call) {
  // The customer writer gets the call's transaction, the clock, the XML text and, last, the call
  // itself.
  return updateREST_NUEVO_CLIENTE(call.database().transaction(), call.clock(),
                                  call.args().Text("XML_ENVIO"), call);
}

// REST_NUEVO_PEDIDO and REST_NUEVO_MODIF_COTIZACION: the order and quote passes, with the users
// looked up and the error rows written by the call.
// A query body sees only what a query needs of the call.
template <auto Body>
std::string Query(MethodCall& call) {
  // The adapter adds nothing: it fixes the body at compile time so that it fits the table's body
  // field.
  return Body(call);
}

template <auto Body>
std::string SalesDocuments(MethodCall& call) {
  // Order and quote bodies get the transaction, the clock, the call's database, the XML text and
  // the call, in that order.
  return Body(call.database().transaction(), call.clock(), call.database(),
              call.args().Text("XML_ENVIO"), call);
}

std::vector<MetodoMethod> BuildMethods() {
  // Specs shared by several methods; each spec written inline below is used by one method only.
  const http::ParamSpec kKey{"KEY"}, kXml{"XML_ENVIO", ParamType::kText, true},
      kClaveAlmacen{"ClaveAlmacen"}, kNombreArticulo{"NombreArticulo"},
      kArticuloId{"ArticuloId", ParamType::kInteger};
  // Only the quote, customer and order methods set database_use to kWrites. Each method with
  // XML_ENVIO sets reads_xml, so a wrong-document failure gets the invalid-XML reply. Only the
  // quote method sets missing_tables_reply, so only its missing-table failures get that fixed
  // reply without an error row.
  return {
      {.url_name = "REST_NUEVO_MODIF_COTIZACION",
       .params = {kXml, kKey},
       .trace_word = "NUEVA_COTIZACION",
       .error_prefix = "REST_NUEVA_COTIZACION: ",
       .reads_xml = true,
       .input_trace = XmlTrace,
       .body = SalesDocuments<updateREST_NUEVO_MODIF_COTIZACION>,
       .missing_tables_reply =
           "La tabla QXTARV_PEDIDOS o QXTARV_LOGS no se encuentran registradas, verifique los metadatos.",
       .database_use = DatabaseUse::kWrites},
      {.url_name = "REST_NUEVO_CLIENTE",
       .params = {kXml, kKey},
       .trace_word = "NUEVO_CLIENTE",
       .error_prefix = "REST_NUEVO_CLIENTE: ",
       .reads_xml = true,
       .input_trace = XmlTrace,
       .body = NuevoCliente,
       .database_use = DatabaseUse::kWrites},
      {.url_name = "REST_EXISTENCIA_ARTICULOS",
       .params = {kXml, kKey},
       .trace_word = "EXISTENCIA_ARTICULOS",
       .error_prefix = "REST_EXISTENCIA_ARTICULOS: ",
       .reads_xml = true,
       .input_trace = XmlTrace,
       .body = Query<queries::updateREST_EXISTENCIA_ARTICULOS>},
      {.url_name = "REST_NUEVO_PEDIDO",
       .params = {kXml, kKey},
       .trace_word = "NUEVO_PEDIDO",
       .error_prefix = "REST_NUEVO_PEDIDO: ",
       .reads_xml = true,
       .input_trace = XmlTrace,
       .body = SalesDocuments<updateREST_NUEVO_PEDIDO>,
       .database_use = DatabaseUse::kWrites},
      {.url_name = "REST_GET_PEDIDOS",
       .params = {kKey, {"FECHA_INICIO"}, {"FECHA_FINAL"}, {"Estatus"}, {"FOLIO"}},
       .trace_word = "GET_PEDIDOS",
       .error_prefix = "REST_GET_PEDIDOS: ",
       .input_trace = PedidosTrace,
       .body = Query<queries::updateREST_GET_PEDIDOS>},
      {.url_name = "REST_GET_ALMACENES",
       .params = {kKey},
       .trace_word = "GET_ALMACENES",
       .error_prefix = "REST_GET_ALMACENES: ",
       .input_trace = NoTrace,
       .body = Query<queries::updateREST_GET_ALMACENES>},
      {.url_name = "REST_EXISTENCIAS_MULTIPLES",
       .params = {kKey, kClaveAlmacen, kXml},
       .trace_word = "EXISTENCIAS_MULTIPLES",
       .error_prefix = "REST_EXISTENCIAS_MULTIPLES: ",
       .reads_xml = true,
       .input_trace = XmlTrace,
       .body = Query<queries::updateREST_EXISTENCIAS_MULTIPLES>},
      {.url_name = "REST_GET_EXISTENCIAS",
       .params =
           {kKey, kClaveAlmacen, kNombreArticulo, {"AlmacenId", ParamType::kInteger}, kArticuloId},
       .trace_word = "GET_EXISTENCIAS",
       .error_prefix = "REST_GET_EXISTENCIAS: ",
       .input_trace = ExistenciasTrace,
       .body = Query<queries::updateREST_GET_EXISTENCIAS>},
      {.url_name = "REST_GET_LISTAS_PRECIOS",
       .params = {kKey, kNombreArticulo, kArticuloId},
       .trace_word = "LISTAS_PRECIOS",
       .error_prefix = "REST_GET_LISTAS_PRECIOS: ",
       .input_trace = ArticuloTrace,
       .body = Query<queries::updateREST_GET_LISTAS_PRECIOS>},
      {.url_name = "REST_GET_DESCUENTOS",
       .params = {kKey,
                  {"NombreCliente"},
                  kNombreArticulo,
                  {"ClienteId", ParamType::kInteger},
                  kArticuloId,
                  {"Unidades", ParamType::kFloat}},
       .trace_word = "DESCUENTOS",
       .error_prefix = "REST_GET_DESCUENTOS: ",
       .input_trace = DescuentosTrace,
       .body = Query<queries::updateREST_GET_DESCUENTOS>},
      {.url_name = "REST_GET_CONSULTAR_VERSION",
       .params = {kKey},
       .trace_word = "VERSION",
       .error_prefix = "VERSION: ",
       .input_trace = NoTrace,
       .body = Query<queries::updateREST_GET_CONSULTAR_VERSION>},
      {.url_name = "REST_GET_INFOARTICULO",
       .params = {kKey, kNombreArticulo, kArticuloId},
       .trace_word = "GET_INFOARTICULO",
       .error_prefix = "REST_GET_INFOARTICULO: ",
       .input_trace = ArticuloTrace,
       .body = Query<queries::updateREST_GET_INFOARTICULO>},
      {.url_name = "REST_GET_IDENTIFICADOR",
       .params = {kKey, {"Catalogo"}, {"Nombre"}},
       .trace_word = "GET_IDENTIFICADOR",
       .error_prefix = "REST_GET_IDENTIFICADOR: ",
       .input_trace = NoTrace,
       .body = Query<queries::updateREST_GET_IDENTIFICADOR>},
  };
}

}  // namespace

const std::vector<MetodoMethod>& MetodoMethods() {
  // Built on first use, and C++ makes that initialisation thread-safe. The vector lives until the
  // program exits, outliving every ServerMethod that refers to its entries.
  static const std::vector<MetodoMethod> methods = BuildMethods();
  return methods;
}

// Each method's runner holds the environment by reference, so the environment must outlive the
// returned class.
http::ServerClass MetodoClass(const CallEnvironment& environment) {
  http::ServerClass metodo{"Metodo", {}};
  for (const MetodoMethod& method : MetodoMethods()) {
    metodo.methods.push_back(ServerMethodOf(method, environment));
  }
  return metodo;
}

}  // namespace tarv::rest
