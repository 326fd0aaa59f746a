#include "platform/firebird/attachment.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/firebird/error.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "tests/platform/firebird/test_database.h"

namespace tarv::fb {
namespace {

// The protocol of this attachment as the server records it: "TCPv4" and the like through a server,
// empty in the embedded engine.
std::string RemoteProtocol(Attachment& attachment) {
  Transaction transaction(attachment);
  transaction.Start();
  Statement select(transaction,
                   "SELECT MON$REMOTE_PROTOCOL AS PROTOCOL FROM MON$ATTACHMENTS "
                   "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
  select.Open();
  return select.Fetch() ? select.GetText("PROTOCOL") : "no row";
}

// The Error that connecting with `params` throws.
Error ConnectFailure(const ConnectionParams& params) {
  try {
    Attachment attachment(params);
  } catch (const Error& error) {
    return error;
  }
  ADD_FAILURE() << "connecting to " << params.database << " succeeded";
  return Error("");
}

class ConnectTest : public ::testing::Test {
 protected:
  testing::TestDatabase database_;
};

TEST_F(ConnectTest, WrongPasswordIsALoginFailureWithoutThePassword) {
  ConnectionParams params = database_.Params();
  params.password += "-otra";  // never the right one
  const Error error = ConnectFailure(params);
  EXPECT_TRUE(error.IsLoginFailure());
  EXPECT_NE(std::string(error.what()).find("Your user name and password are not defined"),
            std::string::npos)
      << error.what();
  EXPECT_EQ(std::string(error.what()).find(params.password), std::string::npos);
}

TEST_F(ConnectTest, ClosedPortIsANetworkFailure) {
  ConnectionParams params = database_.Params();
  params.database = "127.0.0.1/3059:" + database_.path();
  const Error error = ConnectFailure(params);
  EXPECT_TRUE(error.IsNetworkFailure());
  EXPECT_EQ(std::string(error.what())
                .rfind("Unable to complete network request to host \"127.0.0.1\".", 0),
            0u)
      << error.what();
}

TEST_F(ConnectTest, MissingFileIsAnIoFailureWithEveryLine) {
  ConnectionParams params = database_.Params();
  params.database = "127.0.0.1:" + database_.folder() + "/missing.fdb";
  const Error error = ConnectFailure(params);
  EXPECT_TRUE(error.IsIoFailure());
  EXPECT_EQ(std::string(error.what()),
            "I/O error during \"open\" operation for file \"" + database_.folder() +
                "/missing.fdb\"\n-Error while trying to open file\n-No such file or directory");
}

TEST_F(ConnectTest, SqlErrorKeepsEveryLineAndCode) {
  Attachment attachment(database_.Params());
  Transaction transaction(attachment);
  transaction.Start();
  Statement select(transaction, "SELECT * FROM NOWHERE");
  try {
    select.Open();
    FAIL() << "an unknown table was accepted";
  } catch (const Error& error) {
    EXPECT_EQ(
        std::string(error.what()),
        "Dynamic SQL Error\n-SQL error code = -204\n-Table unknown\n-NOWHERE\n-At line 1, column 15");
    EXPECT_TRUE(error.HasCode(335544569)) << "isc_dsql_error";         // Dynamic SQL Error
    EXPECT_TRUE(error.HasCode(335544580)) << "isc_dsql_relation_err";  // Table unknown
    EXPECT_FALSE(error.IsDeadlockOrLockConflict());
  }
}

TEST_F(ConnectTest, LocalConnectionGoesThroughTheRunningServer) {
  ConnectionParams params = database_.Params();
  params.database = database_.path();
  params.providers = Providers::kLocalServerFirst;
  Attachment attachment(params);
  EXPECT_NE(RemoteProtocol(attachment), "");  // served by the server, not opened in this process
}

TEST_F(ConnectTest, LocalConnectionTakesTheServersRefusal) {
  // The embedded engine would let any password in; the server's answer must stand.
  ConnectionParams params = database_.Params();
  params.database = database_.path();
  params.password += "-otra";  // never the right one
  params.providers = Providers::kLocalServerFirst;
  EXPECT_TRUE(ConnectFailure(params).IsLoginFailure());
}

// The server's id of the connection.
std::int64_t ConnectionId(Attachment& attachment) {
  Transaction transaction(attachment);
  transaction.Start();
  Statement select(transaction, "SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE");
  select.Open();
  select.Fetch();
  return select.GetInt("ID");
}

TEST_F(ConnectTest, AConnectionEndedByTheServerIsLetGoWithoutAskingItAgain) {
  // After the server has ended a connection, the client library can wait for ever for the answer
  // to a further request on it (a rollback after a failed statement), and then refuses every new
  // connection of the process. Once a call reports the connection gone, nothing more goes out.
  Attachment attachment(database_.Params());
  const std::int64_t id = ConnectionId(attachment);  // leaves a prepared statement for reuse
  Transaction work(attachment);
  work.Start();
  {
    Attachment administrator(database_.Params());
    Transaction end(administrator);
    end.Start();
    Statement kill(end, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID");
    kill.SetInt("ID", id);
    kill.Execute();
    end.Commit();
  }
  try {
    Statement select(work, "SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE");
    select.Open();
    select.Fetch();
    FAIL() << "a statement ran on a connection the server had ended";
  } catch (const Error& error) {
    EXPECT_TRUE(error.IsConnectionLost()) << error.what();
  }
  EXPECT_TRUE(attachment.lost());
  EXPECT_FALSE(attachment.Answers());
  try {
    work.Rollback();
    FAIL() << "a rollback on a lost connection succeeded";
  } catch (const Error& error) {
    EXPECT_TRUE(error.IsConnectionLost()) << error.what();
  }
  EXPECT_FALSE(work.IsActive());
  attachment.Disconnect();
  Attachment fresh(database_.Params());  // the process still connects
  EXPECT_GT(ConnectionId(fresh), 0);
}

class EmbeddedTest : public ::testing::Test {
 protected:
  // A database of the embedded engine, in the test database's folder.
  ConnectionParams EmbeddedParams(const char* file) const {
    ConnectionParams params;
    params.database = database_.folder() + "/" + file;
    params.user = "SYSDBA";
    params.lc_ctype = "ISO8859_1";
    params.providers = Providers::kEmbeddedOnly;
    return params;
  }

  testing::TestDatabase database_;
};

TEST_F(EmbeddedTest, EmbeddedEngineOpensADatabaseOfItsOwn) {
  const ConnectionParams params = EmbeddedParams("embedded.fdb");
  Attachment attachment;
  attachment.Create(params);
  EXPECT_EQ(RemoteProtocol(attachment), "");
  attachment.Drop();
  EXPECT_FALSE(std::filesystem::exists(params.database));
}

TEST_F(EmbeddedTest, LocalConnectionFallsBackToTheEmbeddedEngineWhenNoServerAnswers) {
  ConnectionParams params = EmbeddedParams("fallback.fdb");
  {
    Attachment maker;  // made and closed by the embedded engine
    maker.Create(params);
  }

  params.providers = Providers::kLocalServerFirst;
  params.local_server_port = 3059;  // no server listens here
  Attachment attachment(params);
  EXPECT_EQ(RemoteProtocol(attachment), "");
  attachment.Drop();

  // Without a server, a missing file is the embedded engine's I/O failure.
  EXPECT_TRUE(ConnectFailure(params).IsIoFailure());
}

}  // namespace
}  // namespace tarv::fb
