// Reading documents ahead on connections of their own.
#include "service/cycles/document_readers.h"

#include <gtest/gtest.h>

#include "platform/firebird/error.h"
#include "service/cycles/cycle_members.h"
#include "tests/service/cycles/cycle_fixture.h"

namespace tarv::service::cycles {
namespace {

using DocumentReadersTest = CycleTest;

// The ids are not in numeric order and three readers work on them, yet Next must return them in
// the order given, each XML holding its own IdMicrosip.
TEST_F(DocumentReadersTest, DocumentsComeInTheGivenOrder) {
  DocumentReaders readers(3);
  const std::vector<int> ids{103, 2, 101, 3, 102};
  readers.Start(kBuscarClientes, database_.connection_params(), database_.attachment().generation(),
                ids);
  for (const int id : ids) {
    PreparedDocument document = readers.Next();
    ASSERT_TRUE(document.display.has_value()) << id;
    ASSERT_TRUE(document.xml.ok()) << document.xml.status().message();
    EXPECT_NE(document.xml->find("<IdMicrosip>" + std::to_string(id) + "</IdMicrosip>"),
              std::string::npos)
        << *document.xml;
  }
  readers.Finish();
}

TEST_F(DocumentReadersTest, WhenNoConnectionOpensEveryElementReportsIt) {
  fb::ConnectionParams wrong = database_.connection_params();
  // The altered password makes every connection attempt fail, so each of the three Next calls must
  // throw fb::Error. A call that returned a document would fail the expectation.
  wrong.password += "-equivocada";
  DocumentReaders readers(2);
  readers.Start(kBuscarClientes, wrong, database_.attachment().generation(), {2, 3, 101});
  for (int i = 0; i < 3; ++i) EXPECT_THROW(readers.Next(), fb::Error);
  readers.Finish();
}

// Only the first of six documents is taken before Finish. The next Start on the same readers must
// return the new list's document, not one left over from the first list.
TEST_F(DocumentReadersTest, FinishingEarlyDropsWhatWasNotTaken) {
  DocumentReaders readers(2);
  readers.Start(kBuscarClientes, database_.connection_params(), database_.attachment().generation(),
                {2, 3, 101, 102, 103, 104});
  // value_or("") turns a failed read into an empty string, so the find fails and the expectation
  // reports it instead of throwing.
  EXPECT_NE(readers.Next().xml.value_or("").find("<IdMicrosip>2</IdMicrosip>"), std::string::npos);
  readers.Finish();
  // The same connections read the next cycle.
  readers.Start(kBuscarClientes, database_.connection_params(), database_.attachment().generation(),
                {3});
  EXPECT_NE(readers.Next().xml.value_or("").find("<IdMicrosip>3</IdMicrosip>"), std::string::npos);
  readers.Finish();
}

}  // namespace
}  // namespace tarv::service::cycles
