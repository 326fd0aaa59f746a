/*
 * Tests the "Probar conexión" action of ParamGenerales against LocalSorvel, a local platform
 * reached through a curl HTTPS client that trusts the platform's CA file. Each test calls Start,
 * then StoreAddress (which needs the platform's base URL), then FormShow to load the stored rows,
 * and only then Probe. Probe clicks the button and returns the messages recorded by
 * RecordingMessageBoxes. The platform's sim records every request that reached it, so each test
 * can check both what the user saw and what was actually posted.
 */
#include "configurator/settings/platform_probe.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "configurator/settings/param_generales.h"
#include "fixtures/sorvel/local_sorvel.h"
#include "platform/desktop/testing/recording_message_boxes.h"
#include "platform/https/curl_https_client.h"
#include "tests/configurator/settings/settings_company.h"

namespace tarv::settings {
namespace {

using desktop::MessageKind;
using desktop::RecordedMessage;
using sorvel::LocalSorvel;
using sorvel::MethodScript;

const std::string kKey = "llave-de-prueba-5b1c";

std::vector<RecordedMessage> Shown(MessageKind kind, const std::string& text) {
  return {{kind, text}};
}

// "Probar conexión" on a test company whose stored address points at the substitute platform.
class PlatformProbeTest : public ::testing::Test {
 protected:
  // Builds the platform with the given certificate kind, then a client that trusts its CA file,
  // then the page on top of both; it must run before anything touches platform_, client_ or page_.
  void Start(LocalSorvel::Certificate certificate = LocalSorvel::Certificate::kTrusted) {
    platform_ = std::make_unique<LocalSorvel>(company_.program_folder(), certificate);
    https::ClientSettings settings = ProbeClientSettings();
    settings.extra_ca_file = platform_->ca_file().string();
    client_ = std::make_unique<https::CurlHttpsClient>(settings);
    page_ = std::make_unique<ParamGenerales>(company_.erp(), boxes_, *client_,
                                             company_.program_folder());
  }
  // Both rows are committed at once, but the page reads them only on FormShow. InsertRow never
  // replaces an existing row, so tests that store more than once empty QXTARV_CONFIG first.
  void StoreAddress(const std::string& url) {
    company_.InsertRow("UrlWebservice", url);
    company_.InsertRow("Key", kKey);
  }
  // Clicks the button and returns what it showed; fails when any message holds the key.
  std::vector<RecordedMessage> Probe() {
    // Clearing first leaves only this click's messages in the returned list.
    boxes_.Clear();
    page_->ProbarConexion();
    for (const RecordedMessage& message : boxes_.messages()) {
      EXPECT_EQ(message.text.find(kKey), std::string::npos) << "a message shows the access key";
    }
    return boxes_.messages();
  }

  testing::SettingsCompany company_;
  desktop::RecordingMessageBoxes boxes_;
  std::unique_ptr<LocalSorvel> platform_;
  std::unique_ptr<https::CurlHttpsClient> client_;
  std::unique_ptr<ParamGenerales> page_;
};

// After FormShow, the fields are overwritten with other values; the checks below show the probe
// posts the stored address and key, not the edited fields.
TEST_F(PlatformProbeTest, PostsTheStoredKeyAndAddressAndReportsSuccess) {
  Start();
  StoreAddress(platform_->base_url());
  page_->FormShow();
  page_->fields().url_webservice = "https://no-se-usa.invalid/";  // the fields are not what is sent
  page_->fields().key = "otra";
  EXPECT_EQ(Probe(), Shown(MessageKind::kInformation, "Conexión exitosa."));

  // Exactly one request is expected, so the probe makes no retries.
  const auto requests = platform_->sim().Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/api/api.php");
  EXPECT_EQ(requests[0].version, "HTTP/1.0");
  EXPECT_EQ(requests[0].headers.at("Connection"), "application/json");
  EXPECT_EQ(requests[0].headers.at("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].headers.at("User-Agent"), "SecureBlackbox");
  EXPECT_EQ(requests[0].metodo, "CargaInicial");
  EXPECT_EQ(requests[0].xml,
            "<ViasEmbarque><ViaEmbarque><Nombre></Nombre></ViaEmbarque></ViasEmbarque>");
  EXPECT_TRUE(requests[0].accesskey == kKey) << "the stored key was not sent";
  // The envelope is compared byte for byte, with its fields in the order xml, accesskey, metodo.
  const std::string expected_body =
      "{\"xml\":\"<ViasEmbarque><ViaEmbarque><Nombre></Nombre></ViaEmbarque></ViasEmbarque>\",\"accesskey\":\"" +
      kKey + "\",\"metodo\":\"CargaInicial\"}";
  EXPECT_TRUE(requests[0].raw_body == expected_body) << "the envelope differs";
}

// Each reply is scripted just before its own click, so no earlier reply can affect the outcome.
// Per the table, a 200 whose body contains "OK" counts as success, even "NOT OK". A 500 fails even
// when its body says OK. Failures show a fixed text, "\r", "Error:" and the raw body, and all of
// them are recorded as kInformation.
TEST_F(PlatformProbeTest, EachReplyIsJudgedOnItsOwn) {
  Start();
  // The stored address already ends in the API path; the check below shows the client does not add
  // it a second time.
  StoreAddress(platform_->base_url() + "api/api.php");
  page_->FormShow();
  const struct {
    int status;
    const char* body;
    const char* shown;
  } replies[] = {
      {200, "NOT OK", "Conexión exitosa."},
      {200, "rechazado", "No es posible conectar con WebService de Sorvel.\rError:rechazado"},
      {500, "OK, pero falló",
       "No es posible conectar con WebService de Sorvel.\rError:OK, pero falló"},
      {500, "", "No es posible conectar con WebService de Sorvel.\rError:"},
      {200, "{\"status\":\"OK\"}", "Conexión exitosa."},
  };
  for (const auto& reply : replies) {
    platform_->sim().Script("CargaInicial", MethodScript::Answer(reply.status, reply.body));
    EXPECT_EQ(Probe(), Shown(MessageKind::kInformation, reply.shown)) << reply.body;
  }
  const auto requests = platform_->sim().Requests();
  // One request per reply: five clicks reach the platform five times.
  ASSERT_EQ(requests.size(), std::size(replies));
  EXPECT_EQ(requests[0].path, "/api/api.php");  // not appended twice
}

TEST_F(PlatformProbeTest, AnUntrustedCertificateShowsTheClientsErrorAndSendsNothing) {
  // Start runs again on each pass, so every certificate kind gets a fresh platform, client and
  // page.
  for (const auto certificate :
       {LocalSorvel::Certificate::kSelfSigned, LocalSorvel::Certificate::kOtherHost}) {
    Start(certificate);
    // Removes the rows the previous pass stored, so FormShow sees a single address and key.
    company_.company().ExecuteSql("DELETE FROM QXTARV_CONFIG");
    StoreAddress(platform_->base_url());
    page_->FormShow();
    const std::vector<RecordedMessage> shown = Probe();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::kError);
    // The text comes from the HTTPS client's error, so only the word "certificate" is checked; the
    // handshake fails before any request is recorded.
    EXPECT_NE(shown[0].text.find("certificate"), std::string::npos) << shown[0].text;
    EXPECT_TRUE(platform_->sim().Requests().empty());
  }
}

TEST_F(PlatformProbeTest, AnAddressThatIsNotHttpsIsRefusedBeforeSending) {
  Start();
  // A plain-http address to the sim's real port shows that the refusal comes from the scheme
  // alone, not from the address being unreachable.
  const std::string plain = "http://127.0.0.1:" + std::to_string(platform_->sim().port()) + "/";
  // The three cases are plain http, an address without a scheme and an empty address; all get the
  // same refusal.
  for (const std::string& url : {plain, std::string("sorvel.example/"), std::string()}) {
    company_.company().ExecuteSql("DELETE FROM QXTARV_CONFIG");
    StoreAddress(url);
    page_->FormShow();
    EXPECT_EQ(Probe(), Shown(MessageKind::kError,
                             "La dirección del webservice de Sorvel debe comenzar con https://.\r"
                             "La llave de acceso no se envía por una conexión sin cifrar."))
        << url;
  }
  EXPECT_TRUE(platform_->sim().Requests().empty());
}

}  // namespace
}  // namespace tarv::settings
