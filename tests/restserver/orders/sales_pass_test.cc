// How one order item ends, by kind: a check's refusal, something that exists already (a recorded
// purchase order apart from the rest), a database failure and a busy series.
#include "restserver/orders/sales_pass.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/xml/document.h"
#include "tests/restserver/orders/orders_test_support.h"

namespace tarv::rest {
namespace {

using testing::Header;
using testing::Item;
using testing::KnownCustomer;
using testing::Line;
using testing::Pedidos;

namespace Pedidos_XML = documents::inbound::Pedidos_XML;

// Runs SalesPass directly rather than through the method, so the test sees the PassResult fields:
// status, folio and whether a purchase order was already recorded.
class SalesPassTest : public testing::SalesCompanyTest {
 protected:
  // Runs the order item `item` on `transaction`.
  PassResult Run(const std::string& item, fb::Transaction& transaction) {
    // Parses the Pedidos text and passes its first NuevoPedido (index 0) to a pass of the order
    // method.
    xml::Document document;
    document.SetText(Pedidos(item));
    return SalesPass(kOrderMethod, transaction, clock_, users_)
        .Run(Pedidos_XML::GetPedidos(document).Get_NuevoPedido(0));
  }
  // The same run on the fixture's own transaction.
  PassResult Run(const std::string& item) { return Run(item, tx_); }
};

TEST_F(SalesPassTest, ACheckOrAValueTheRulesRefuse) {
  // A failed check comes back as kRefused with the check's reason unchanged.
  PassResult result = Run(Item(KnownCustomer(), Header("<Almacen>Bodega Sur</Almacen>"), Line()));
  EXPECT_EQ(result.status.kind(), Status::Kind::kRefused);
  EXPECT_EQ(result.status.message(),
            "El almacén Bodega Sur no se encuentra registrada en Microsip.");

  // A numeric free field whose value does not parse is also a refusal and not a failure, and its
  // message carries the conversion error text.
  result = Run(Item(
      KnownCustomer(),
      Header("<Campos><Campo><Tipo>Numerico</Tipo><Nombre>Costo de envío</Nombre><Valor>abc</Valor>"
             "</Campo></Campos>"),
      Line()));
  EXPECT_EQ(result.status.kind(), Status::Kind::kRefused);
  EXPECT_EQ(result.status.message(),
            "Ocurrió un error al aplicar el pedido. 'abc' is not a valid floating point value");
  EXPECT_FALSE(result.purchase_order_recorded);
}

TEST_F(SalesPassTest, OnlyARecordedPurchaseOrderIsAnsweredWithItsFolio) {
  const std::string item = Item(KnownCustomer(), Header("<OrdenCompra>OC-1</OrdenCompra>"), Line());
  // The first item with purchase order OC-1 creates folio A00000015.
  PassResult result = Run(item);
  ASSERT_TRUE(result.status.ok()) << result.status.message();
  EXPECT_EQ(result.folio, "A00000015");

  // The same item again finds OC-1 already recorded: kAlreadyExists, with the folio of the earlier
  // document.
  result = Run(item);
  EXPECT_TRUE(result.purchase_order_recorded);
  EXPECT_EQ(result.status.kind(), Status::Kind::kAlreadyExists);
  EXPECT_EQ(result.status.message(), kPurchaseOrderRecorded);
  EXPECT_EQ(result.folio, "A00000015");

  // The next folio of the series is taken by a document the counter does not know.
  Seed(
      "INSERT INTO DOCTOS_VE (DOCTO_VE_ID, TIPO_DOCTO, FOLIO, CLIENTE_ID) VALUES (9001, 'P', 'A00000016', 2)");
  // A plain item runs into the seeded folio A00000016: still kAlreadyExists, but with no folio and
  // the flag false, since only a recorded purchase order is answered with a folio.
  result = Run(Item(KnownCustomer(), Header(), Line()));
  EXPECT_FALSE(result.purchase_order_recorded);
  EXPECT_EQ(result.status.kind(), Status::Kind::kAlreadyExists);
  EXPECT_EQ(result.folio, "");
}

TEST_F(SalesPassTest, ADatabaseFailureAndABusySeries) {
  // The trigger makes the insert into QXTARV_PEDIDOS raise an error, which must come back as
  // kFailed.
  company_.ExecuteSql(
      "CREATE TRIGGER FALLA_INYECTADA FOR QXTARV_PEDIDOS BEFORE INSERT AS BEGIN "
      "EXCEPTION ERP_ERROR 'falla inyectada'; END");
  PassResult result = Run(Item(KnownCustomer(), Header(), Line()));
  EXPECT_EQ(result.status.kind(), Status::Kind::kFailed);
  // rfind from position 0 returns 0 only when the message starts with that prefix.
  EXPECT_EQ(result.status.message().rfind("Error al insertar la bitácora de pedidos. ", 0), 0u)
      << result.status.message();

  // holder holds series A open through HoldSeriesA until the rollback.
  fb::Transaction holder(erp_);
  holder.Start();
  HoldSeriesA(holder);
  // wait = false makes the lock conflict on the held series fail at once instead of blocking, and
  // the pass reports that as kBusy.
  fb::Transaction no_wait(erp_, fb::TransactionOptions{.wait = false});
  result = Run(Item(KnownCustomer(), Header(), Line()), no_wait);
  EXPECT_EQ(result.status.kind(), Status::Kind::kBusy) << result.status.message();
  holder.Rollback();
}

}  // namespace
}  // namespace tarv::rest
