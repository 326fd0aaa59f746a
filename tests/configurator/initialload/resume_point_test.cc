/*
 * Checks `RegistraUltId` against a fresh company that has the product schema. `Rows` reads
 * `QXTARV_ULT_REG` in its own transaction as one text line per row, so each expectation compares
 * whole rows in id order. The cases cover inserting a table's row once and then updating it, a
 * commit that holds even though a read on the same attachment is rolled back, and how a missing
 * table is reported.
 */
#include "configurator/initialload/resume_point.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixtures/testing/product_schema_template.h"
#include "fixtures/testing/test_company.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"

namespace tarv::configurator::initialload {
namespace {

// The rows of QXTARV_ULT_REG as "ULT_REG_ID NOM_TABLA PROCESO_ID ELEMENTO_ID".
std::vector<std::string> Rows(fb::Attachment& attachment) {
  // Reads on whatever attachment it is given and commits before returning.
  fb::Transaction read(attachment);
  read.Start();
  fb::Statement query(
      read, "SELECT ULT_REG_ID, NOM_TABLA, PROCESO_ID, ELEMENTO_ID FROM QXTARV_ULT_REG ORDER BY 1");
  query.Open();
  std::vector<std::string> rows;
  while (query.Fetch()) {
    rows.push_back(query.GetText("ULT_REG_ID") + " " + query.GetText("NOM_TABLA") + " " +
                   query.GetText("PROCESO_ID") + " " + query.GetText("ELEMENTO_ID"));
  }
  read.Commit();
  return rows;
}

class ResumePointTest : public ::testing::Test {
 protected:
  ResumePointTest() { fixture::InstallProductSchema(company_); }
  fixture::TestCompany company_;
};

TEST_F(ResumePointTest, InsertsTheRowOnceAndThenMovesIt) {
  fb::Attachment attachment(company_.CompanyAs(fixture::kErpAdmin));
  fb::Transaction write(attachment);
  // The first call for a name inserts a row; `write` is no longer active afterwards, so the call
  // ends the transaction it used.
  EXPECT_TRUE(RegistraUltId(write, 17, "ARTICULOS").ok());
  EXPECT_FALSE(write.IsActive());
  EXPECT_THAT(Rows(attachment),
              ::testing::ElementsAre("1001 ARTICULOS 0 17"));  // GEN_CATALOGO_ID's first id
  // A second call for ARTICULOS updates its `ELEMENTO_ID` in place. A new name, CLIENTES, gets the
  // next id, 1002.
  EXPECT_TRUE(RegistraUltId(write, 42, "ARTICULOS").ok());
  EXPECT_TRUE(RegistraUltId(write, 5, "CLIENTES").ok());
  EXPECT_THAT(Rows(attachment), ::testing::ElementsAre("1001 ARTICULOS 0 42", "1002 CLIENTES 0 5"));
}

TEST_F(ResumePointTest, CommitsAtOnceBesideARollBackOfTheReading) {
  fb::Attachment attachment(company_.CompanyAsSysdba());
  fb::Transaction read(attachment);
  fb::Transaction write(attachment);
  read.Start();
  EXPECT_TRUE(RegistraUltId(write, 9, "CLIENTES").ok());
  // Rolling back the read does not undo the stored row; a second attachment still sees it.
  read.Rollback();
  fb::Attachment other(company_.CompanyAsSysdba());
  EXPECT_THAT(Rows(other), ::testing::ElementsAre("1001 CLIENTES 0 9"));
}

// With the table dropped, the returned status reports a missing table, and `write` is left
// inactive.
TEST_F(ResumePointTest, AFailureKeepsTheDatabasesKindAndLeavesNoTransactionOpen) {
  company_.ExecuteSql("DROP TABLE QXTARV_ULT_REG");
  fb::Attachment attachment(company_.CompanyAsSysdba());
  fb::Transaction write(attachment);
  const Status stored = RegistraUltId(write, 3, "ARTICULOS");
  EXPECT_TRUE(stored.IsMissingTable()) << stored.message();
  EXPECT_FALSE(write.IsActive());
}

}  // namespace
}  // namespace tarv::configurator::initialload
