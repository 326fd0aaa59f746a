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

std::string XmlTrace(const MethodArguments& args) { return args.Text("XML_ENVIO"); }

std::string PedidosTrace(const MethodArguments& args) {
  return "FECHA_INICIO: " + args.Text("FECHA_INICIO") + " FECHA_FINAL: " + args.Text("FECHA_FINAL") +
         " Estatus: " + args.Text("Estatus") + " FOLIO: " + args.Text("FOLIO");
}

std::string ExistenciasTrace(const MethodArguments& args) {
  return "ClaveAlmacen: " + args.Text("ClaveAlmacen") + " NombreArticulo: " +
         args.Text("NombreArticulo") + " AlmacenId: " + std::to_string(args.Integer("AlmacenId")) +
         " ArticuloId: " + std::to_string(args.Integer("ArticuloId"));
}

std::string ArticuloTrace(const MethodArguments& args) {
  return "NombreArticulo: " + args.Text("NombreArticulo") +
         " ArticuloId: " + std::to_string(args.Integer("ArticuloId"));
}

// Unidades as the reply shows it.
std::string DescuentosTrace(const MethodArguments& args) {
  return "NombreCliente: " + args.Text("NombreCliente") + " NombreArticulo: " +
         args.Text("NombreArticulo") + " ClienteId: " + std::to_string(args.Integer("ClienteId")) +
         " ArticuloId: " + std::to_string(args.Integer("ArticuloId")) +
         " Unidades:" + queries::GeneralNumber(args.Float("Unidades"));
}

// The error rows of a writer, written through the frame.
class FrameLog : public ErrorLog {
 public:
  explicit FrameLog(MethodCall& call) : call_(call) {}
  void Write(const std::string& message) override { call_.LogError(message); }

 private:
  MethodCall& call_;
};

// The ERP's users, looked up through the call's data module.
class FrameUsers : public UserDirectory {
 public:
  explicit FrameUsers(MethodCall& call) : call_(call) {}
  Result<std::string> BuscaUsuario(std::string_view usuario) override { return call_.dm().BuscaUsuario(usuario); }

 private:
  MethodCall& call_;
};

// REST_NUEVO_CLIENTE: the customer writer, with its error rows written through the frame.
std::string NuevoCliente(MethodCall& call) {
  static const SystemWallClock clock;
  FrameLog log(call);
  return updateREST_NUEVO_CLIENTE(call.dm().trTrans(), clock, call.args().Text("XML_ENVIO"), log);
}

// REST_NUEVO_PEDIDO and REST_NUEVO_MODIF_COTIZACION: the order and quote passes.
template <auto Body>
std::string SalesDocuments(MethodCall& call) {
  static const SystemWallClock clock;
  FrameLog log(call);
  FrameUsers users(call);
  return Body(call.dm().trTrans(), clock, users, call.args().Text("XML_ENVIO"), log);
}

std::vector<MetodoMethod> BuildMethods() {
  const http::ParamSpec kKey{"KEY"}, kXml{"XML_ENVIO", ParamType::kText, true}, kClaveAlmacen{"ClaveAlmacen"},
      kNombreArticulo{"NombreArticulo"}, kArticuloId{"ArticuloId", ParamType::kInteger};
  return {
      {"REST_NUEVO_MODIF_COTIZACION", {kXml, kKey}, "NUEVA_COTIZACION", "REST_NUEVA_COTIZACION: ",
       true, XmlTrace, SalesDocuments<updateREST_NUEVO_MODIF_COTIZACION>,
       "La tabla QXTARV_PEDIDOS o QXTARV_LOGS no se encuentran registradas, verifique los metadatos.",
       DatabaseUse::kWrites},
      {"REST_NUEVO_CLIENTE", {kXml, kKey}, "NUEVO_CLIENTE", "REST_NUEVO_CLIENTE: ", true, XmlTrace,
       NuevoCliente, {}, DatabaseUse::kWrites},
      {"REST_EXISTENCIA_ARTICULOS", {kXml, kKey}, "EXISTENCIA_ARTICULOS",
       "REST_EXISTENCIA_ARTICULOS: ", true, XmlTrace,
       queries::updateREST_EXISTENCIA_ARTICULOS},
      {"REST_NUEVO_PEDIDO", {kXml, kKey}, "NUEVO_PEDIDO", "REST_NUEVO_PEDIDO: ", true, XmlTrace,
       SalesDocuments<updateREST_NUEVO_PEDIDO>, {}, DatabaseUse::kWrites},
      {"REST_GET_PEDIDOS",
       {kKey, {"FECHA_INICIO"}, {"FECHA_FINAL"}, {"Estatus"}, {"FOLIO"}},
       "GET_PEDIDOS", "REST_GET_PEDIDOS: ", false, PedidosTrace, queries::updateREST_GET_PEDIDOS},
      {"REST_GET_ALMACENES", {kKey}, "GET_ALMACENES", "REST_GET_ALMACENES: ", false, NoTrace,
       queries::updateREST_GET_ALMACENES},
      {"REST_EXISTENCIAS_MULTIPLES", {kKey, kClaveAlmacen, kXml}, "EXISTENCIAS_MULTIPLES",
       "REST_EXISTENCIAS_MULTIPLES: ", true, XmlTrace,
       queries::updateREST_EXISTENCIAS_MULTIPLES},
      {"REST_GET_EXISTENCIAS",
       {kKey, kClaveAlmacen, kNombreArticulo, {"AlmacenId", ParamType::kInteger}, kArticuloId},
       "GET_EXISTENCIAS", "REST_GET_EXISTENCIAS: ", false, ExistenciasTrace,
       queries::updateREST_GET_EXISTENCIAS},
      {"REST_GET_LISTAS_PRECIOS", {kKey, kNombreArticulo, kArticuloId}, "LISTAS_PRECIOS",
       "REST_GET_LISTAS_PRECIOS: ", false, ArticuloTrace,
       queries::updateREST_GET_LISTAS_PRECIOS},
      {"REST_GET_DESCUENTOS",
       {kKey, {"NombreCliente"}, kNombreArticulo, {"ClienteId", ParamType::kInteger}, kArticuloId,
        {"Unidades", ParamType::kFloat}},
       "DESCUENTOS", "REST_GET_DESCUENTOS: ", false, DescuentosTrace,
       queries::updateREST_GET_DESCUENTOS},
      {"REST_GET_CONSULTAR_VERSION", {kKey}, "VERSION", "VERSION: ", false, NoTrace,
       queries::updateREST_GET_CONSULTAR_VERSION},
      {"REST_GET_INFOARTICULO", {kKey, kNombreArticulo, kArticuloId}, "GET_INFOARTICULO",
       "REST_GET_INFOARTICULO: ", false, ArticuloTrace,
       queries::updateREST_GET_INFOARTICULO},
      {"REST_GET_IDENTIFICADOR", {kKey, {"Catalogo"}, {"Nombre"}}, "GET_IDENTIFICADOR",
       "REST_GET_IDENTIFICADOR: ", false, NoTrace,
       queries::updateREST_GET_IDENTIFICADOR},
  };
}

}  // namespace

const std::vector<MetodoMethod>& MetodoMethods() {
  static const std::vector<MetodoMethod> methods = BuildMethods();
  return methods;
}

http::ServerClass MetodoClass(const CallEnvironment& environment) {
  http::ServerClass metodo{"Metodo", {}};
  for (const MetodoMethod& method : MetodoMethods()) {
    metodo.methods.push_back(ServerMethodOf(method, environment));
  }
  return metodo;
}

}  // namespace tarv::rest
