#ifndef TARV_TESTS_RESTSERVER_ORDERS_ORDERS_TEST_SUPPORT_H_
#define TARV_TESTS_RESTSERVER_ORDERS_ORDERS_TEST_SUPPORT_H_

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/testing/product_schema_template.h"
#include "fixtures/testing/test_company.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "restserver/orders/sales_document_methods.h"
#include "tests/restserver/host_test_support.h"

namespace tarv::rest::testing {

using Strings = std::vector<std::string>;

// Keeps the messages of the error rows a call writes, in order.
class RecordingLog : public ErrorLog {
 public:
  void Write(const std::string& message) override { rows.push_back(message); }
  Strings rows;
};

// Every creator is SYSDBA, unless the users database is made to fail.
class FixedUsers : public UserDirectory {
 public:
  Result<std::string> BuscaUsuario(std::string_view) override {
    if (!failure.empty()) return Status::Failed(failure);
    return std::string("SYSDBA");
  }
  std::string failure;
};

// --- Pieces of a Pedidos document. Getters read the first element of a
// name, so an element given in `first` overrides the default after it.

// A customer found by its key.
inline std::string KnownCustomer(const std::string& clave = "C-0002") {
  return "<Cliente><Clave>" + clave + "</Clave></Cliente>";
}

// A customer that the ERP does not have yet, complete enough to be created.
inline std::string NewCustomer(const std::string& clave, const std::string& first = "") {
  return "<Cliente>" + first + "<Nombre>Cliente " + clave +
         "</Nombre><RFC>XAXX010101000</RFC><Clave>" + clave +
         "</Clave><Estatus>A</Estatus><Moneda>Pesos</Moneda><CondicionPago>Contado</CondicionPago>"
         "<Vendedor>Ana López</Vendedor></Cliente>";
}

// A header of series "A" from the general warehouse.
inline std::string Header(const std::string& first = "") {
  return "<Encabezado>" + first + "<Almacen>Almacén General</Almacen><Folio>A</Folio></Encabezado>";
}

// A line of two hammers at 150.
inline std::string Line(const std::string& first = "") {
  return "<Detalle>" + first +
         "<NombreArticulo>Martillo de uña 16 oz</NombreArticulo><Unidades>2</Unidades><Precio>150</Precio>"
         "<Descuento>0</Descuento><Importe>300</Importe><Notas>Mango rojo</Notas></Detalle>";
}

inline std::string Item(const std::string& cliente, const std::string& encabezado,
                        const std::string& lines) {
  return "<NuevoPedido>" + cliente + encabezado + "<Detalles>" + lines +
         "</Detalles></NuevoPedido>";
}

inline std::string Pedidos(const std::string& items) { return "<Pedidos>" + items + "</Pedidos>"; }

// The replies of one item.
inline std::string RefusedOrder(const std::string& reason) {
  return "<Pedidos>\r<Pedido>\r<Folio></Folio>\r<Error>" + reason +
         "</Error>\r</Pedido>\r</Pedidos>";
}
inline std::string CreatedOrder(const std::string& folio) {
  return "<Pedidos>\r<Pedido>\r<Folio>" + folio + "</Folio>\r</Pedido>\r</Pedidos>";
}
inline std::string RefusedQuote(const std::string& reason) {
  return "<Cotizaciones>\r<Pedido>\r<Folio></Folio>\r<Error>" + reason +
         "</Error>\r</Pedido>\r</Cotizaciones>";
}
inline std::string CreatedQuote(const std::string& folio) {
  return "<Cotizaciones>\r<Cotizacion>\r<Folio>" + folio +
         "</Folio>\r</Cotizacion>\r</Cotizaciones>";
}

// The folio inside the first <Folio> of a reply; empty without one.
inline std::string FirstFolio(const std::string& reply) {
  const auto begin = reply.find("<Folio>");
  if (begin == std::string::npos) return {};
  const auto end = reply.find("</Folio>", begin);
  return reply.substr(begin + 7, end - begin - 7);
}

// A fresh test company at the product's schema version per test, one
// connection to it as SYSDBA and the transaction the methods write into.
class SalesCompanyTest : public ::testing::Test {
 protected:
  SalesCompanyTest() : erp_(InstalledCompany(company_)), tx_(erp_) {}

  std::string Order(const std::string& xml) {
    return updateREST_NUEVO_PEDIDO(tx_, clock_, users_, xml, log_);
  }
  std::string Quote(const std::string& xml) {
    return updateREST_NUEVO_MODIF_COTIZACION(tx_, clock_, users_, xml, log_);
  }

  // Runs `sql` in a transaction of its own and commits it.
  void Seed(const std::string& sql) {
    fb::Transaction seed(erp_);
    seed.Start();
    fb::Statement(seed, sql).Execute();
    seed.Commit();
  }

  // Column V of the first row of `sql`, committed data only; "<none>" without
  // a row, "<null>" for NULL.
  std::string Committed(const std::string& sql) {
    fb::Transaction own(erp_);
    own.Start();
    std::string value = "<none>";
    {
      fb::Statement statement(own, sql);
      statement.Open();
      if (statement.Fetch()) value = statement.IsNull("V") ? "<null>" : statement.GetText("V");
    }
    own.Commit();
    return value;
  }

  // Changes nothing of the counter of the series "A" in `holder` (started), which holds its row
  // until it ends.
  static void HoldSeriesA(fb::Transaction& holder) {
    fb::Statement(holder,
                  "UPDATE FOLIOS_VENTAS SET CONSECUTIVO = CONSECUTIVO WHERE FOLIO_VENTAS_ID = 1")
        .Execute();
  }

  // The server's date "d/m/yyyy" moved by `days`.
  std::string ServerDate(int days) {
    return Committed(
        "SELECT EXTRACT(DAY FROM D) || '/' || EXTRACT(MONTH FROM D) || '/' || EXTRACT(YEAR FROM D) AS V "
        "FROM (SELECT DATEADD(" +
        std::to_string(days) + " DAY TO FECHA) AS D FROM FECHA_SERVIDOR)");
  }

  fixture::TestCompany company_;
  fb::Attachment erp_;
  fb::Transaction tx_;
  FixedClock clock_;
  FixedUsers users_;
  RecordingLog log_;

 private:
  static fb::ConnectionParams InstalledCompany(fixture::TestCompany& company) {
    fixture::InstallProductSchema(company);
    return company.CompanyAsSysdba();
  }
};

}  // namespace tarv::rest::testing

#endif  // TARV_TESTS_RESTSERVER_ORDERS_ORDERS_TEST_SUPPORT_H_
