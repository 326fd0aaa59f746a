// QXTARV_INSERTA_EVENTO keeps one pending event per element and kind, merging repeated changes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/firebird/error.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "tests/configurator/schema/schema_test_company.h"

namespace tarv::schema {
namespace {

using testing::SchemaTestCompany;

struct MergeCase {
  std::vector<std::string> calls;  // event types, in order
  std::string pending;             // the event type left; "" for none
};

const std::vector<MergeCase> kMergeCases = {
    // An update of an element the platform has not seen yet changes nothing.
    {{"I", "A", "A"}, "I"},
    {{"A", "A"}, "A"},
    // The update no longer matters once the element is gone.
    {{"A", "E"}, "E"},
    // Created and deleted before anything was sent.
    {{"I", "E"}, ""},
    // Deleted and created again with the same key: an update.
    {{"E", "I"}, "A"},
    {{"E", "A"}, "E"},
    {{"I"}, "I"},
    {{"E"}, "E"},
};

std::string Describe(const MergeCase& merge_case) {
  std::string text;
  for (const std::string& call : merge_case.calls) text += call + " ";
  return text + "-> '" + merge_case.pending + "'";
}

void RecordEvent(fb::Attachment& erp_user, const std::string& type, int element_id) {
  fb::Transaction transaction(erp_user);
  transaction.Start();
  {
    fb::Statement call(transaction,
                       "EXECUTE PROCEDURE QXTARV_INSERTA_EVENTO('ARTICULOS', :TIPO, :ELEMENTO_ID)");
    call.SetText("TIPO", type);
    call.SetInt("ELEMENTO_ID", element_id);
    call.Execute();
  }
  transaction.Commit();
}

TEST(EventMergeTest, EachSequenceOfChangesLeavesAtMostOneEvent) {
  SchemaTestCompany company(SchemaTestCompany::Start::kCurrentSchema);
  company.Execute("DELETE FROM QXTARV_GTT_EVENTOS");
  auto erp_user = company.ConnectAsErpUser();

  int element_id = 900000;
  for (const MergeCase& merge_case : kMergeCases) {
    ++element_id;
    for (const std::string& type : merge_case.calls) RecordEvent(*erp_user, type, element_id);
    const std::string where =
        " FROM QXTARV_GTT_EVENTOS WHERE NOM_TABLA = 'ARTICULOS' AND ELEMENTO_ID = " +
        std::to_string(element_id);
    EXPECT_EQ(company.QueryInt("SELECT COUNT(*)" + where), merge_case.pending.empty() ? 0 : 1)
        << Describe(merge_case);
    EXPECT_EQ(company.QueryText("SELECT TIPO" + where).value_or(""), merge_case.pending)
        << Describe(merge_case);
    EXPECT_EQ(company.QueryInt("SELECT PROCESO_ID" + where).value_or(0), 0) << Describe(merge_case);
  }
}

TEST(EventMergeTest, FirstEventOfANewQueueHasIdOne) {
  SchemaTestCompany company(SchemaTestCompany::Start::kCurrentSchema);
  auto erp_user = company.ConnectAsErpUser();
  RecordEvent(*erp_user, "I", 900001);
  EXPECT_EQ(company.QueryInt("SELECT MIN(QXTARV_GTT_EVENTO_ID) FROM QXTARV_GTT_EVENTOS"), 1);
}

TEST(EventMergeTest, TypeOutsideInsertUpdateDeleteIsRefused) {
  SchemaTestCompany company(SchemaTestCompany::Start::kCurrentSchema);
  EXPECT_THROW(company.Execute("EXECUTE PROCEDURE QXTARV_INSERTA_EVENTO('ARTICULOS', 'X', 900001)"),
               fb::Error);
}

}  // namespace
}  // namespace tarv::schema
