/*
 * Drives PlatformClient through fakes for its settings, its HTTPS transport and its log, so each
 * test can set the stored rows or the transport's answer and then inspect what was read, posted
 * and logged. PostDocument is checked for the body it posts, for reading the address again before
 * every post, for the outcome it takes from the reply, and for the Status kind each transport
 * error becomes. RevisarVersion and CheckVersion are checked for pass or fail, for the single log
 * row each failure writes, and for the failure identity that groups repeated failures.
 */
#include "service/platform/platform_client.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/status/failure.h"

namespace tarv::service {
namespace {

// Serves settings from rows by name and returns an empty string for a missing name. It records
// every name it is asked for, in order, so tests can assert when and how often settings are read.
class FakePreferences : public Preferences {
 public:
  // The transparent comparator lets find take the string_view name without building a string.
  std::map<std::string, std::string, std::less<>> rows;
  std::vector<std::string> reads;
  std::string GetPrefer(std::string_view nombre) override {
    reads.emplace_back(nombre);
    const auto it = rows.find(nombre);
    return it == rows.end() ? "" : it->second;
  }
};

// Returns the same preset answer for every post and records each url and body pair, so a test
// scripts a sequence by changing answer between posts.
class FakeTransport : public https::HttpsClient {
 public:
  https::PostOutcome answer = https::PostOutcome::Reply(200, "OK");
  std::vector<std::pair<std::string, std::string>> posts;
  https::PostOutcome Post(const std::string& url, const std::string& body) override {
    posts.emplace_back(url, body);
    return answer;
  }
};

// Keeps the written log rows apart from the secrets the client asks to keep out of them.
class RecordingLog : public ServiceLog {
 public:
  std::vector<std::string> rows;
  std::vector<std::string> secrets;
  void RegistraLog(std::string_view log) override { rows.emplace_back(log); }
  void KeepOutOfRows(std::string_view secret) override { secrets.emplace_back(secret); }
};

// The reply of a post that must get one.
PostedDocument Posted(const Result<PostedDocument>& posted) {
  // A failed post becomes a test failure showing its message, and value_or then hands back a
  // default document so the caller's checks still run.
  EXPECT_TRUE(posted.ok()) << posted.status().message();
  return posted.value_or(PostedDocument());
}

class PlatformClientTest : public testing::Test {
 protected:
  PlatformClientTest() {
    // Every test starts with an address and a key stored; tests erase or change these rows to
    // cover missing or changed settings.
    preferences_.rows = {{"UrlWebservice", "https://sorvel.example/"}, {"Key", "clave-7"}};
  }
  FakePreferences preferences_;
  FakeTransport transport_;
  RecordingLog log_;
  // Declared after the fakes so they are constructed before the client that is given them; this
  // client gets no log.
  PlatformClient client_{transport_, preferences_};
};

TEST_F(PlatformClientTest, PostsTheEnvelopeToTheAddressReadBeforeEveryPost) {
  // The text has a leading blank, a trailing CR LF and an &amp;% sequence, and the expected body
  // shows all of them gone, since without AmpPercent::kKeep the sequence is removed.
  const PostedDocument posted = Posted(client_.PostDocument(" <a>1&amp;%</a>\r\n", "Clientes"));
  // Changing the stored address between posts shows the second post uses the new value rather than
  // one held since construction.
  preferences_.rows["UrlWebservice"] = "https://otro.example/x/api/api.php";
  Posted(client_.PostDocument("<b/>", "Productos"));

  ASSERT_EQ(transport_.posts.size(), 2u);
  EXPECT_EQ(transport_.posts[0].first, "https://sorvel.example/api/api.php");
  EXPECT_EQ(transport_.posts[0].second,
            "{\"xml\":\"<a>1</a>\",\"accesskey\":\"clave-7\",\"metodo\":\"Clientes\"}");
  EXPECT_EQ(transport_.posts[1].first, "https://otro.example/x/api/api.php");
  // Both settings are read once per post, address first, then key.
  EXPECT_EQ(preferences_.reads,
            (std::vector<std::string>{"UrlWebservice", "Key", "UrlWebservice", "Key"}));
  EXPECT_EQ(posted.status, 200);
  EXPECT_EQ(posted.reply, "OK");
  EXPECT_EQ(posted.outcome, ReplyOutcome::kAccepted);
  // The copy meant for logging has the key's value emptied, while the body that was sent carries
  // it.
  EXPECT_EQ(posted.logged_body,
            "{\"xml\":\"<a>1</a>\",\"accesskey\":\"\",\"metodo\":\"Clientes\"}");
}

TEST_F(PlatformClientTest, LastPurchaseDatePostKeepsAmpPercent) {
  Posted(client_.PostDocument("<a>&amp;%</a>", "UltimaFechaCompra", AmpPercent::kKeep));
  EXPECT_EQ(
      transport_.posts.at(0).second,
      "{\"xml\":\"<a>&amp;%</a>\",\"accesskey\":\"clave-7\",\"metodo\":\"UltimaFechaCompra\"}");
}

TEST_F(PlatformClientTest, ReplyDecidesTheOutcome) {
  // A 200 status with any reply other than OK counts as rejected, and a non-200 status counts as
  // not delivered even when the reply is OK.
  transport_.answer = https::PostOutcome::Reply(200, "rechazado");
  EXPECT_EQ(Posted(client_.PostDocument("<a/>", "Clientes")).outcome, ReplyOutcome::kRejected);
  transport_.answer = https::PostOutcome::Reply(500, "OK");
  const PostedDocument posted = Posted(client_.PostDocument("<a/>", "Clientes"));
  EXPECT_EQ(posted.outcome, ReplyOutcome::kNotDelivered);
  EXPECT_EQ(posted.status, 500);
}

// Every kind of transport failure, row by row: the kind the post's failure has, its message
// (never the body) and its detail.
TEST_F(PlatformClientTest, EachTransportFailureHasItsKind) {
  using https::TransportError;
  // Every transport error maps to kFailed except a lost connection, which keeps its own kind, and
  // an interruption, which becomes kStopping.
  const struct {
    TransportError error;
    Status::Kind kind;
  } rows[] = {
      {TransportError::kConnectionFailed, Status::Kind::kFailed},
      {TransportError::kHostNotFound, Status::Kind::kFailed},
      {TransportError::kConnectionLost, Status::Kind::kConnectionLost},
      {TransportError::kTlsFailure, Status::Kind::kFailed},
      {TransportError::kUntrustedCertificate, Status::Kind::kFailed},
      {TransportError::kHostNameMismatch, Status::Kind::kFailed},
      {TransportError::kTimeout, Status::Kind::kFailed},
      {TransportError::kReplyTooLarge, Status::Kind::kFailed},
      {TransportError::kInterrupted, Status::Kind::kStopping},
      {TransportError::kInvalidAddress, Status::Kind::kFailed},
      {TransportError::kOther, Status::Kind::kFailed},
  };
  for (const auto& row : rows) {
    // The error's enum number labels any failing row and forms the expected identity string.
    const int number = static_cast<int>(row.error);
    transport_.answer = https::PostOutcome::Failure(row.error, "sin respuesta");
    const Result<PostedDocument> posted = client_.PostDocument("<a>secreto</a>", "Clientes");
    ASSERT_FALSE(posted.ok()) << number;
    EXPECT_EQ(posted.status().kind(), row.kind) << number;
    EXPECT_EQ(posted.status().message(), "sin respuesta") << number;
    // The transport error itself stays attached to the status as a typed detail.
    ASSERT_NE(posted.status().detail<TransportError>(), nullptr) << number;
    EXPECT_EQ(*posted.status().detail<TransportError>(), row.error);
    // A transport failure's identity is its error number alone, so different messages for one
    // error count as one failure. The busy status instead shows its message used as the identity.
    EXPECT_EQ(FailureIdentity(posted.status()), "transporte " + std::to_string(number));
  }
  EXPECT_EQ(FailureIdentity(Status::Busy("lock conflict")), "lock conflict");
}

TEST_F(PlatformClientTest, MissingAddressGoesToTheBareScript) {
  // With no address stored, the empty value still gets the script path, so the post goes to the
  // relative api/api.php.
  preferences_.rows.erase("UrlWebservice");
  client_.RevisarVersion(log_);
  EXPECT_EQ(transport_.posts.at(0).first, "api/api.php");
}

TEST_F(PlatformClientTest, VersionCheckOutcomesAndTheirLogRows) {
  struct Case {
    https::PostOutcome answer;
    bool passes;
    std::string row;
  };
  // The check passes for a JSON reply holding 3.2 and for the text 3.21, but fails for 3.1, whose
  // row quotes 3.2 and the reply. A non-200 status fails even with the right version, and a
  // transport failure writes a general row with its message.
  const Case cases[] = {
      {https::PostOutcome::Reply(200, "{\"version\":\"3.2\"}"), true, ""},
      {https::PostOutcome::Reply(200, "3.21"), true, ""},
      {https::PostOutcome::Reply(200, "3.1"), false,
       "La versión de Sorvel es diferente al valor de la constante:3.2, 3.1"},
      {https::PostOutcome::Reply(503, "Service Unavailable"), false,
       "Error en conexión, al consultar versión.Respuesta:503, Service Unavailable"},
      {https::PostOutcome::Reply(404, "3.2"), false,
       "Error en conexión, al consultar versión.Respuesta:404, 3.2"},
      {https::PostOutcome::Failure(https::TransportError::kUntrustedCertificate,
                                   "certificado no confiable"),
       false, "Error general, al consultar versión Sorvel.\ncertificado no confiable"},
  };
  for (const auto& c : cases) {
    transport_.answer = c.answer;
    // Clearing rows for each case checks that a failing answer writes exactly one row and a
    // passing one writes none.
    log_.rows.clear();
    EXPECT_EQ(client_.RevisarVersion(log_), c.passes) << c.row;
    EXPECT_EQ(log_.rows, c.passes ? std::vector<std::string>{} : std::vector<std::string>{c.row});
  }
  // The version query body carries only the key and the method name, with no xml member.
  EXPECT_EQ(transport_.posts.back().second,
            "{\"accesskey\":\"clave-7\",\"metodo\":\"ConsultarVersion\"}");
}

TEST_F(PlatformClientTest, VersionCheckTurnsASettingsFailureIntoTheGeneralRow) {
  // Settings that throw a Failure show that the version check catches it, writes the general row
  // with the failure's message and posts nothing.
  class BrokenPreferences : public Preferences {
    std::string GetPrefer(std::string_view) override {
      throw Failure(Status::ConnectionLost("lectura fallida"));
    }
  } broken;
  PlatformClient client(transport_, broken);
  EXPECT_FALSE(client.RevisarVersion(log_));
  EXPECT_EQ(log_.rows, std::vector<std::string>{
                           "Error general, al consultar versión Sorvel.\nlectura fallida"});
  EXPECT_TRUE(transport_.posts.empty());
}

TEST_F(PlatformClientTest, EveryKeySentIsKeptOutOfTheRowsAsStoredAndAsTheBodyCarriesIt) {
  // A key holding a quote has two distinct forms: the stored value and its JSON-escaped form.
  preferences_.rows["Key"] = "cla\"ve-7";
  // Only this client is given the log, so only this client registers secrets.
  PlatformClient client(transport_, preferences_, &log_);
  Posted(client.PostDocument("<a/>", "Clientes"));
  client.CheckVersion();
  // Each of the two calls registers the key as stored and as escaped in the body, giving four
  // entries in that order.
  EXPECT_EQ(log_.secrets,
            (std::vector<std::string>{"cla\"ve-7", "cla\\\"ve-7", "cla\"ve-7", "cla\\\"ve-7"}));
}

// What tells one failure of the version check from another: the kind, never the details that vary.
TEST_F(PlatformClientTest, VersionFailuresOfOneKindAreTheSameFailure) {
  // Runs one version check with the given answer, requires it to fail, and returns its failure
  // identity for comparison.
  const auto failure_of = [&](https::PostOutcome answer) {
    transport_.answer = std::move(answer);
    const VersionCheck check = client_.CheckVersion();
    EXPECT_FALSE(check.passed);
    return check.failure;
  };
  using https::PostOutcome;
  using https::TransportError;
  // Only the transport error value or the status number decides the identity, and messages and
  // reply texts are ignored. A 200 reply with a wrong version still differs from a 503.
  EXPECT_EQ(failure_of(PostOutcome::Failure(TransportError::kConnectionFailed, "after 3 ms")),
            failure_of(PostOutcome::Failure(TransportError::kConnectionFailed, "after 5 ms")));
  EXPECT_NE(failure_of(PostOutcome::Failure(TransportError::kConnectionFailed, "x")),
            failure_of(PostOutcome::Failure(TransportError::kUntrustedCertificate, "x")));
  EXPECT_EQ(failure_of(PostOutcome::Reply(503, "a")), failure_of(PostOutcome::Reply(503, "b")));
  EXPECT_NE(failure_of(PostOutcome::Reply(503, "a")), failure_of(PostOutcome::Reply(502, "a")));
  EXPECT_NE(failure_of(PostOutcome::Reply(200, "3.1")), failure_of(PostOutcome::Reply(503, "3.1")));
}

}  // namespace
}  // namespace tarv::service
