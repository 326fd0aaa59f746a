// REST_NUEVO_CLIENTE end to end: a POST on 127.0.0.1 reaches the customer
// writer through the call frame of a company at the product's schema version;
// the reply comes back in Latin-1 and the error rows land in QXTARV_LOGS.
#include <httplib.h>

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "restserver/rest_server.h"
#include "tests/restserver/served_company.h"

namespace tarv::rest {
namespace {

constexpr char kKey[] = "clave-de-prueba";

class NuevoClienteHttpTest : public ::testing::Test {
 protected:
  NuevoClienteHttpTest() : served_(kKey), server_(served_.HostOptions(), clock_) {}

  void SetUp() override { ASSERT_EQ(server_.Start(), RestHost::StartResult::kListening); }

  std::string Value(const std::string& sql) { return served_.Value(sql); }

  // The reply body of REST_NUEVO_CLIENTE for `xml`, as the bytes on the wire.
  std::string Post(const std::string& xml) {
    httplib::Client client("127.0.0.1", server_.port());
    const nlohmann::json body = {{"_parameters", {xml, kKey}}};
    httplib::Result reply =
        client.Post("/qorin/tarv/Metodo/REST_NUEVO_CLIENTE", body.dump(), "application/json");
    if (!reply) return "<no reply>";
    EXPECT_EQ(reply->status, 200);
    return reply->body;
  }

  testing::ServedCompany served_;
  testing::FixedClock clock_;
  RestServer server_;
};

TEST_F(NuevoClienteHttpTest, CustomersAreWrittenAndFailuresLogged) {
  std::string long_name(201, 'n');
  const std::string reply = Post(
      "<Clientes><Cliente><Nombre>Abarrotes Peña</Nombre><RFC>AES101010AB1</RFC><Clave>W-1</Clave>"
      "<Estatus>A</Estatus><Moneda>Pesos</Moneda><CondicionPago>Contado</CondicionPago></Cliente>"
      "<Cliente><Nombre>" +
      long_name +
      "</Nombre><RFC>R</RFC><Clave>W-2</Clave><Estatus>A</Estatus></Cliente>"
      "</Clientes>");
  EXPECT_EQ(
      reply,
      "<Clientes>\r<Cliente>\r<Clave>W-1</Clave>\r<Clave>Error El nombre excede el tama\xf1o m\xe1ximo (200 "
      "caracteres).</Clave>\r</Cliente>\r</Clientes>");
  EXPECT_EQ(
      Value(
          "SELECT C.NOMBRE AS V FROM CLIENTES C JOIN CLAVES_CLIENTES K ON K.CLIENTE_ID = C.CLIENTE_ID "
          "WHERE K.CLAVE_CLIENTE = 'W-1'"),
      "Abarrotes Peña");
  EXPECT_EQ(Value("SELECT LIST(MODULO || ': ' || ERROR, '|') AS V FROM QXTARV_LOGS"),
            "Web Service: REST_NUEVO_CLIENTE: El nombre excede el tamaño máximo (200 caracteres).");
}

TEST_F(NuevoClienteHttpTest, DocumentsThatAreNoCustomerList) {
  EXPECT_EQ(Post("<Pedidos/>"), "El XML recibido no es v\xe1lido.");
  EXPECT_EQ(Post(""), "XML Incorrecto.");
  EXPECT_EQ(
      Value("SELECT LIST(ERROR, '|') AS V FROM (SELECT ERROR FROM QXTARV_LOGS ORDER BY LOG_ID)"),
      "REST_NUEVO_CLIENTE: El XML recibido no es válido.|REST_NUEVO_CLIENTE: XML Incorrecto.");
}

}  // namespace
}  // namespace tarv::rest
