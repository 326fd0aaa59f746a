// The desktop programs' answer to SIGTERM, SIGINT and SIGHUP: every event loop ends at once, with
// no question, also over a Firebird connection, which the client library would otherwise shut down.

#include "platform/desktop/termination_signals.h"

#include <signal.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

#include <cstdint>
#include <functional>

#include "platform/desktop/testing/test_application.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/signal_shutdown.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "tests/platform/firebird/test_database.h"

namespace tarv::desktop {
namespace {

// How long a test waits for the loop to end before it gives up and says so.
constexpr int kGiveUpMs = 5000;

// Runs the application's event loop in which `during` runs first; returns what exec() returned, or
// -1 when the loop had to be ended from outside after kGiveUpMs.
int RunLoop(const std::function<void()>& during) {
  QTimer::singleShot(0, during);
  QTimer give_up;
  give_up.setSingleShot(true);
  QObject::connect(&give_up, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
  give_up.start(kGiveUpMs);
  return QApplication::exec();
}

// The first column of the one row `sql` (an integer COUNT or constant, as N) reads through
// `attachment`.
std::int64_t ReadNumber(fb::Attachment& attachment, const char* sql) {
  fb::Transaction transaction(attachment);
  transaction.Start();
  fb::Statement select(transaction, sql);
  select.Open();
  return select.Fetch() ? select.GetInt("N") : -1;
}

TEST(TerminationSignalsTest, EachSignalEndsTheLoopsAlsoUnderAModalWindow) {
  TestApplication();
  const TerminationSignals termination;
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    for (const bool modal : {false, true}) {
      bool dialog_returned = false;
      const int status = RunLoop([&] {
        if (!modal) {
          raise(number);
          return;
        }
        QDialog dialog;
        QTimer::singleShot(0, [number] { raise(number); });
        dialog.exec();
        dialog_returned = true;
        QDialog later;  // what code waiting in the dialog opens next closes at once
        later.exec();
      });
      EXPECT_EQ(status, 128 + number)
          << "signal " << number << (modal ? " under a modal window" : "");
      EXPECT_EQ(dialog_returned, modal) << "signal " << number;
    }
  }
}

TEST(TerminationSignalsTest, ASignalUnderAWindowShownBeforeTheLoopKeepsTheLoopFromRunning) {
  TestApplication();
  TerminationSignals termination;
  QDialog startup_message;
  QTimer::singleShot(0, [] { raise(SIGTERM); });
  startup_message.exec();
  QTimer give_up;  // should the loop run after all
  QObject::connect(&give_up, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
  give_up.start(kGiveUpMs);
  EXPECT_EQ(termination.Exec(), 128 + SIGTERM);
}

TEST(TerminationSignalsTest, TheClientLibraryLeavesTheConnectionsToTheProgram) {
  TestApplication();
  const TerminationSignals termination;
  ASSERT_TRUE(fb::LeaveConnectionsToTheProgramOnSignals());
  fb::testing::TestDatabase database;
  {
    fb::Attachment attachment(
        database.Params());  // the library takes SIGINT and SIGTERM on first use
    for (const int number : {SIGTERM, SIGINT}) {
      EXPECT_EQ(RunLoop([number] { raise(number); }), 128 + number) << "signal " << number;
      // The program closes it as it unwinds; until then it works.
      EXPECT_EQ(ReadNumber(attachment, "SELECT 1 AS N FROM RDB$DATABASE"), 1)
          << "signal " << number;
    }
  }  // unwound: the connection is closed
  fb::Attachment observer(database.Params());
  EXPECT_EQ(ReadNumber(observer,
                       "SELECT COUNT(*) AS N FROM MON$ATTACHMENTS "
                       "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"),
            0);
}

}  // namespace
}  // namespace tarv::desktop
