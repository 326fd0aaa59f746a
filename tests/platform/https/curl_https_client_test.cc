/*
 * Exercises the HTTPS client against a simulated platform whose server certificate comes from a
 * test authority; a relay between them can throttle, cut or stall the line. The fixture writes the
 * authority's root to a PEM file in a temporary directory, and TrustingSettings points the client
 * at it. Each test starts the simulator, posts JSON envelopes and checks the status, body and
 * headers the simulator recorded. On failure it checks the error kind and the start of the Spanish
 * message. Other tests cover certificate trust, connection reuse and stale connections, the
 * silence and minimum-rate limits, the reply size limit, stop requests and byte-exact transfer.
 */
#include "platform/https/curl_https_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stop_token>
#include <thread>

#include "fixtures/sorvel/line_relay.h"
#include "fixtures/sorvel/sorvel_sim.h"
#include "fixtures/sorvel/test_certificate_authority.h"

namespace tarv::https {
namespace {

using sorvel::MethodScript;
using sorvel::SorvelSim;
using sorvel::TestCertificateAuthority;

// Several tests check that no error message ever contains this value.
const std::string kSecret = "clave-secreta-0123";

// The xml and method are spliced in with no escaping, so callers pass text without quotes or
// backslashes.
std::string Envelope(const std::string& xml, const std::string& metodo) {
  return R"({"xml":")" + xml + R"(","accesskey":")" + kSecret + R"(","metodo":")" + metodo +
         R"("})";
}

// A port on 127.0.0.1 where nothing listens.
int ClosedPort() {
  // Binding to port 0 lets the kernel pick a free loopback port; reading it back and closing the
  // socket leaves a port with no listener.
  int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(sock, reinterpret_cast<sockaddr*>(&address), &size);
  close(sock);
  return ntohs(address.sin_port);
}

// A test authority whose root sits in a PEM file, and a running platform with a certificate from
// it.
class HttpsClientTest : public testing::Test {
 protected:
  // The members are built in declaration order, so authority_ exists and dir_ is set before
  // ca_file_ is formed and the root is written into it.
  HttpsClientTest() : dir_(MakeDir()), ca_file_(dir_ / "ca.pem") {
    std::ofstream(ca_file_) << authority_.certificate_pem();
  }
  // Removes the temporary directory with the root file and any bundles a test wrote there.
  ~HttpsClientTest() override { std::filesystem::remove_all(dir_); }

  static std::filesystem::path MakeDir() {
    // mkdtemp replaces the six X's in place, so it needs the writable buffer of `pattern`, and it
    // returns that same buffer holding the created directory's name.
    std::string pattern = (std::filesystem::temp_directory_path() / "tarv-https-XXXXXX").string();
    return mkdtemp(pattern.data());
  }

  // Starts a platform that presents `identity` (default: a trusted certificate for 127.0.0.1).
  SorvelSim& StartSim(std::optional<sorvel::TlsIdentity> identity = std::nullopt) {
    // value_or always evaluates its argument, so a default certificate is issued even when
    // `identity` is given. A second call replaces and destroys the running simulator.
    sim_ = std::make_unique<SorvelSim>(identity.value_or(
        authority_.IssueServerCertificate(TestCertificateAuthority::LoopbackNames())));
    sim_->Start();
    return *sim_;
  }

  std::string Url() const { return sim_->base_url() + "api/api.php"; }

  // The simulator's certificate chains only to the test root, so a client without this extra file
  // rejects it, as the TARV_CA_FILE test shows.
  ClientSettings TrustingSettings() const {
    ClientSettings settings;
    settings.extra_ca_file = ca_file_.string();
    return settings;
  }

  // TrustingSettings with the silence limit and the rate window scaled down to kWindow.
  ClientSettings ScaledSettings() const;

  // It is declared first so that it is built before the constructor body writes its root.
  TestCertificateAuthority authority_;
  std::filesystem::path dir_;
  std::filesystem::path ca_file_;
  std::unique_ptr<SorvelSim> sim_;
};

// Two seconds keeps each windowed test to a few seconds; the minimum rate of 1,024 bytes a second
// is left unscaled.
constexpr std::chrono::seconds kWindow{2};

ClientSettings HttpsClientTest::ScaledSettings() const {
  ClientSettings settings = TrustingSettings();
  settings.inactivity_limit = kWindow;
  settings.rate_window = kWindow;
  return settings;
}

// The recorded raw body must match the envelope byte for byte, and the simulator reads the method
// from it.
TEST_F(HttpsClientTest, ReturnsStatusAndBodyOfAnAcceptedPost) {
  StartSim();
  CurlHttpsClient client(TrustingSettings());
  PostOutcome outcome = client.Post(Url(), Envelope("<Clientes/>", "Clientes"));
  ASSERT_TRUE(outcome.replied()) << outcome.message();
  EXPECT_EQ(outcome.status(), 200);
  EXPECT_EQ(outcome.body(), "OK");
  EXPECT_TRUE(outcome.message().empty());
  auto requests = sim_->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].raw_body, Envelope("<Clientes/>", "Clientes"));
  EXPECT_EQ(requests[0].metodo, "Clientes");
}

TEST_F(HttpsClientTest, ReturnsOtherStatusesWithTheirBody) {
  // A non-200 status is still a reply: it carries its status and body, not a transport error.
  StartSim().Script("Clientes", MethodScript::Answer(503, "en mantenimiento"));
  CurlHttpsClient client(TrustingSettings());
  PostOutcome outcome = client.Post(Url(), Envelope("<Clientes/>", "Clientes"));
  ASSERT_TRUE(outcome.replied()) << outcome.message();
  EXPECT_EQ(outcome.status(), 503);
  EXPECT_EQ(outcome.body(), "en mantenimiento");
}

TEST_F(HttpsClientTest, SendsTheFixedRequestHeaders) {
  StartSim();
  CurlHttpsClient client(TrustingSettings());
  ASSERT_TRUE(client.Post(Url(), Envelope("<a/>", "Clientes")).replied());
  auto requests = sim_->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].headers.at("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].headers.at("Accept"), "application/json");
  EXPECT_EQ(requests[0].headers.at("User-Agent"), "SecureBlackbox");
  EXPECT_EQ(requests[0].headers.at("Connection"), "keep-Alive");
  // With no Expect header, the client does not wait for a 100 Continue before it sends the body.
  EXPECT_EQ(requests[0].headers.count("Expect"), 0u);
  EXPECT_EQ(requests[0].version, "HTTP/1.1");
}

TEST_F(HttpsClientTest, SpeaksTheConfiguredHttpVersionAndConnectionHeader) {
  StartSim();
  ClientSettings settings = TrustingSettings();
  settings.http_version = HttpVersion::k1_0;
  // The configured value is sent verbatim as the Connection header, even one that is not a usual
  // connection token.
  settings.connection = "application/json";
  CurlHttpsClient client(settings);
  PostOutcome outcome = client.Post(Url(), Envelope("<a/>", "CargaInicial"));
  ASSERT_TRUE(outcome.replied()) << outcome.message();
  EXPECT_EQ(outcome.body(), "OK");
  auto requests = sim_->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].version, "HTTP/1.0");
  EXPECT_EQ(requests[0].headers.at("Connection"), "application/json");
}

TEST_F(HttpsClientTest, ReportsARefusedConnection) {
  CurlHttpsClient client(TrustingSettings());
  PostOutcome outcome = client.Post(
      "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/api/api.php", Envelope("<a/>", "X"));
  ASSERT_FALSE(outcome.replied());
  EXPECT_EQ(outcome.error(), TransportError::kConnectionFailed);
  // rfind(prefix, 0) == 0 checks that the message starts with the prefix. The same idiom recurs
  // below.
  EXPECT_EQ(outcome.message().rfind("No se pudo conectar con la plataforma: ", 0), 0u)
      << outcome.message();
  EXPECT_EQ(outcome.message().find(kSecret), std::string::npos);
}

TEST_F(HttpsClientTest, ReportsAnUnknownHostName) {
  CurlHttpsClient client(TrustingSettings());
  // The .invalid top-level domain never resolves, so the lookup fails without reaching any server.
  PostOutcome outcome = client.Post("https://platform.invalid/api/api.php", Envelope("<a/>", "X"));
  ASSERT_FALSE(outcome.replied());
  EXPECT_EQ(outcome.error(), TransportError::kHostNotFound);
  EXPECT_EQ(outcome.message().rfind("No se encontró el nombre del servidor de la plataforma: ", 0),
            0u)
      << outcome.message();
}

// A line that drops part way through the post: before the request is all sent, and after it, while
// the client waits for the reply.
TEST_F(HttpsClientTest, ReportsALineThatDropsDuringThePostAsALostConnection) {
  // The two-second delay keeps the client waiting for the reply when the time cut at 800 ms fires.
  // The byte cut at 3,000 lands long before the 200 KiB body is sent.
  StartSim().Script("Clientes", MethodScript::Delayed(std::chrono::seconds(2)));
  const sorvel::LineRelay::Options cuts[] = {
      {.upload_bytes_per_second = 0, .cut_after_upload_bytes = 3000, .cut_after_time = {}},
      {.upload_bytes_per_second = 0,
       .cut_after_upload_bytes = {},
       .cut_after_time = std::chrono::milliseconds(800)}};
  for (const sorvel::LineRelay::Options& cut : cuts) {
    // Each case gets a fresh relay and client, so nothing from the first cut carries over.
    sorvel::LineRelay line(sim_->port(), cut);
    CurlHttpsClient client(TrustingSettings());
    PostOutcome outcome = client.Post(line.base_url() + "api/api.php",
                                      Envelope(std::string(200 * 1024, 'x'), "Clientes"));
    ASSERT_FALSE(outcome.replied());
    EXPECT_EQ(outcome.error(), TransportError::kConnectionLost) << outcome.message();
    EXPECT_EQ(outcome.message().rfind("La conexión de internet se perdió: ", 0), 0u)
        << outcome.message();
  }
}

// `name` becomes the test-name suffix, and `message_part` is the required start of the error
// message.
struct CertificateCase {
  const char* name;
  enum { kSelfSigned, kWrongHost, kOtherAuthority } certificate;
  TransportError error;
  const char* message_part;
};

class CertificateTest : public HttpsClientTest,
                        public testing::WithParamInterface<CertificateCase> {};

TEST_P(CertificateTest, RefusesTheServer) {
  const CertificateCase& test = GetParam();
  // This authority's root is never written to the trusted file, so its certificates are untrusted.
  TestCertificateAuthority stranger;
  switch (test.certificate) {
    case CertificateCase::kSelfSigned:
      StartSim(TestCertificateAuthority::SelfSigned(TestCertificateAuthority::LoopbackNames()));
      break;
    case CertificateCase::kWrongHost:
      StartSim(authority_.IssueServerCertificate({"platform.example.com"}));
      break;
    case CertificateCase::kOtherAuthority:
      StartSim(stranger.IssueServerCertificate(TestCertificateAuthority::LoopbackNames()));
      break;
  }
  CurlHttpsClient client(TrustingSettings());
  PostOutcome outcome = client.Post(Url(), Envelope("<a/>", "Clientes"));
  ASSERT_FALSE(outcome.replied());
  EXPECT_EQ(outcome.error(), test.error) << outcome.message();
  EXPECT_EQ(outcome.message().rfind(test.message_part, 0), 0u) << outcome.message();
  EXPECT_EQ(outcome.message().find(kSecret), std::string::npos);
  // The handshake fails before any request reaches the simulator.
  EXPECT_TRUE(sim_->Requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CertificateTest,
    testing::Values(
        CertificateCase{"SelfSigned", CertificateCase::kSelfSigned,
                        TransportError::kUntrustedCertificate,
                        "Se rechazó el certificado de la plataforma: no es de confianza: "},
        CertificateCase{"WrongHost", CertificateCase::kWrongHost, TransportError::kHostNameMismatch,
                        "Se rechazó el certificado de la plataforma: no corresponde al nombre del "
                        "servidor: "},
        CertificateCase{"OtherAuthority", CertificateCase::kOtherAuthority,
                        TransportError::kUntrustedCertificate,
                        "Se rechazó el certificado de la plataforma: no es de confianza: "}),
    [](const testing::TestParamInfo<CertificateCase>& param) { return param.param.name; });

// Changes one environment variable for the life of the object.
class ScopedEnvironment {
 public:
  // Records the prior value, or its absence, so that the destructor restores it exactly. The name
  // is kept as a pointer, so it must outlive the object; string literals do here.
  ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnvironment() { Set(old_); }

 private:
  void Set(const std::optional<std::string>& value) {
    if (value)
      setenv(name_, value->c_str(), 1);
    else
      unsetenv(name_);
  }
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(HttpsClientTest, TrustsTheRootsOfTarvCaFileBesidesTheSystemStore) {
  StartSim();
  {
    ScopedEnvironment unset("TARV_CA_FILE", std::nullopt);
    // A default-built client under an unset TARV_CA_FILE has only the system roots, which do not
    // include the test authority.
    CurlHttpsClient client;
    EXPECT_EQ(client.Post(Url(), Envelope("<a/>", "Clientes")).error(),
              TransportError::kUntrustedCertificate);
  }
  ScopedEnvironment trusted("TARV_CA_FILE", ca_file_.string());
  // With the variable set, FromEnvironment takes it as the extra file, and the default-built
  // client below then trusts the simulator.
  ClientSettings settings = ClientSettings::FromEnvironment();
  EXPECT_EQ(settings.extra_ca_file, ca_file_.string());
  CurlHttpsClient client;
  PostOutcome outcome = client.Post(Url(), Envelope("<a/>", "Clientes"));
  ASSERT_TRUE(outcome.replied()) << outcome.message();
  EXPECT_EQ(outcome.status(), 200);
}

TEST_F(HttpsClientTest, TrustsTheSystemRootsAndTheExtraRootsTogether) {
  // system_ca_bundle replaces the system store with a bundle holding a second test root. That
  // makes two simulators, each certified by a different authority.
  TestCertificateAuthority system_authority("System root");
  std::filesystem::path system_bundle = dir_ / "system.pem";
  std::ofstream(system_bundle) << system_authority.certificate_pem();
  ClientSettings settings = TrustingSettings();
  settings.system_ca_bundle = system_bundle.string();
  SorvelSim by_system(
      system_authority.IssueServerCertificate(TestCertificateAuthority::LoopbackNames()));
  by_system.Start();
  StartSim();  // certified by the extra authority

  CurlHttpsClient client(settings);
  EXPECT_EQ(
      client.Post(by_system.base_url() + "api/api.php", Envelope("<a/>", "Clientes")).status(),
      200);
  EXPECT_EQ(client.Post(Url(), Envelope("<a/>", "Clientes")).status(), 200);
  // With the extra file cleared, only the second root is left, so the simulator certified by the
  // extra authority is refused.
  settings.extra_ca_file.clear();
  CurlHttpsClient system_only(settings);
  EXPECT_EQ(
      system_only.Post(by_system.base_url() + "api/api.php", Envelope("<a/>", "Clientes")).status(),
      200);
  EXPECT_EQ(system_only.Post(Url(), Envelope("<a/>", "Clientes")).error(),
            TransportError::kUntrustedCertificate);
}

// The extra file is missing at first, so the post fails as kOther, names the file, and sends
// nothing. The same client then succeeds once the file exists, so it is not read only once at
// construction.
TEST_F(HttpsClientTest, ReportsAnUnreadableTrustedRootsFileUntilItAppears) {
  StartSim();
  ClientSettings settings;
  settings.extra_ca_file = (dir_ / "later.pem").string();
  CurlHttpsClient client(settings);
  PostOutcome outcome = client.Post(Url(), Envelope("<a/>", "Clientes"));
  ASSERT_FALSE(outcome.replied());
  EXPECT_EQ(outcome.error(), TransportError::kOther);
  EXPECT_NE(outcome.message().find("later.pem"), std::string::npos) << outcome.message();
  EXPECT_TRUE(sim_->Requests().empty());

  std::filesystem::copy_file(ca_file_, dir_ / "later.pem");
  EXPECT_EQ(client.Post(Url(), Envelope("<a/>", "Clientes")).status(), 200);
}

// Both a relative path and a plain http address are refused as invalid, before any connection is
// made.
TEST_F(HttpsClientTest, RejectsAddressesThatAreNotHttps) {
  StartSim();
  CurlHttpsClient client(TrustingSettings());
  for (const std::string& url :
       {std::string("api/api.php"),
        "http://127.0.0.1:" + std::to_string(sim_->port()) + "/api/api.php"}) {
    PostOutcome outcome = client.Post(url, Envelope("<a/>", "Clientes"));
    ASSERT_FALSE(outcome.replied()) << url;
    EXPECT_EQ(outcome.error(), TransportError::kInvalidAddress) << url << ": " << outcome.message();
  }
  EXPECT_TRUE(sim_->Requests().empty());
}

// Five posts share one connection. Destroying the client ends it, and a second client opens its
// own: six requests over two connections.
TEST_F(HttpsClientTest, ReusesOneConnectionForConsecutivePosts) {
  StartSim();
  {
    CurlHttpsClient client(TrustingSettings());
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(client.Post(Url(), Envelope("<a/>", "Clientes")).status(), 200);
    }
    EXPECT_EQ(sim_->ConnectionCount(), 1u);
  }
  CurlHttpsClient another(TrustingSettings());
  ASSERT_EQ(another.Post(Url(), Envelope("<a/>", "Clientes")).status(), 200);
  EXPECT_EQ(sim_->Requests().size(), 6u);
  EXPECT_EQ(sim_->ConnectionCount(), 2u);
}

// A kept connection that went stale between two posts, in one of the ways connections do.
struct StaleConnectionCase {
  const char* name;
  std::chrono::milliseconds pause;  // between two posts
  bool forgotten_by_the_line;  // a line between client and platform forgets it during the pause
};

class StaleConnectionTest : public HttpsClientTest,
                            public testing::WithParamInterface<StaleConnectionCase> {};

// Every post after the pause goes through on a connection of its own, however often it happens: the
// client neither sends on a connection the platform has closed, nor gives up after a few stale
// ones.
TEST_P(StaleConnectionTest, EveryPostGoesThrough) {
  // When the line forgets, posts go through the relay, which drops its connections before each
  // post. Otherwise they go straight to the simulator, and the pause outlasts its keep-alive.
  const StaleConnectionCase& test = GetParam();
  StartSim();
  sorvel::LineRelay line(sim_->port(), {});
  const std::string url =
      (test.forgotten_by_the_line ? line.base_url() : sim_->base_url()) + "api/api.php";
  CurlHttpsClient client(TrustingSettings());
  // libcurl gave up at the sixth stale connection of one client.
  constexpr int kPosts = 7;
  for (int i = 0; i < kPosts; ++i) {
    // No pause comes before the first post, so the first connection is always fresh.
    if (i > 0) std::this_thread::sleep_for(test.pause);
    if (test.forgotten_by_the_line) line.ForgetConnections();
    const PostOutcome outcome = client.Post(url, Envelope("<a/>", "Clientes"));
    ASSERT_TRUE(outcome.replied()) << "post " << i << ": " << outcome.message();
  }
  // Seven posts on seven connections means each stale one was replaced, never reused.
  EXPECT_EQ(sim_->ConnectionCount(), static_cast<std::size_t>(kPosts));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleConnectionTest,
    testing::Values(
        // The platform closes a connection kept for a second without a request (its keep-alive
        // time), sending TLS's close_notify before the end of the stream.
        StaleConnectionCase{"ClosedByThePlatform", std::chrono::milliseconds(1200), false},
        // A firewall on the way forgets the idle connection and resets it at the next request.
        StaleConnectionCase{"ForgottenByTheLine", std::chrono::milliseconds(0), true}),
    [](const testing::TestParamInfo<StaleConnectionCase>& param) { return param.param.name; });

// HTTP/1.0 with an empty connection value sends no Connection header, and each of the 30 posts
// opens a new connection.
TEST_F(HttpsClientTest, Http10WithoutAConnectionValueSendsNoConnectionHeaderAndAConnectionPerPost) {
  StartSim();
  ClientSettings settings = TrustingSettings();
  settings.http_version = HttpVersion::k1_0;
  settings.connection.clear();
  CurlHttpsClient client(settings);
  constexpr int kPosts = 30;
  for (int i = 0; i < kPosts; ++i) {
    const PostOutcome outcome = client.Post(Url(), Envelope("<a/>", "Clientes"));
    ASSERT_TRUE(outcome.replied()) << outcome.message();
    EXPECT_EQ(outcome.body(), "OK");
  }
  for (const sorvel::RecordedRequest& request : sim_->Requests()) {
    EXPECT_EQ(request.headers.count("Connection"), 0u);
    EXPECT_EQ(request.version, "HTTP/1.0");
  }
  // The server leaves some of them open after its reply; none is used again.
  EXPECT_EQ(sim_->ConnectionCount(), static_cast<std::size_t>(kPosts));
}

TEST_F(HttpsClientTest, GivesUpWhenTheServerStaysSilentPastTheInactivityLimit) {
  // The three-second delay exceeds the one-second silence limit, so the post ends as a timeout.
  // The next post succeeds on the same client.
  StartSim().Script("Clientes", MethodScript::Delayed(std::chrono::seconds(3)));
  ClientSettings settings = TrustingSettings();
  settings.inactivity_limit = std::chrono::seconds(1);
  CurlHttpsClient client(settings);
  PostOutcome outcome = client.Post(Url(), Envelope("<a/>", "Clientes"));
  ASSERT_FALSE(outcome.replied());
  EXPECT_EQ(outcome.error(), TransportError::kTimeout) << outcome.message();
  EXPECT_EQ(outcome.message().find(kSecret), std::string::npos);
  // The client recovers on the next post.
  EXPECT_EQ(client.Post(Url(), Envelope("<a/>", "Productos")).status(), 200);
}

TEST_F(HttpsClientTest, APlatformThatTricklesItsReplyIsCutOffBelowTheMinimumRate) {
  // Never silent for the inactivity limit, never done.
  StartSim().Script("Clientes",
                    MethodScript::Trickled(std::chrono::milliseconds(200), std::string(1000, 'O')));
  // The reply arrives a byte every 200 ms, about 5 bytes a second. Over a 2 s window that falls
  // short of the 1,024 × 2 = 2,048 bytes the message cites, so the post ends near the window's
  // end, between 1.9 and 4 s.
  ClientSettings settings = TrustingSettings();
  settings.rate_window = std::chrono::seconds(2);
  CurlHttpsClient client(settings);
  const auto start = std::chrono::steady_clock::now();
  PostOutcome outcome = client.Post(Url(), Envelope("<a/>", "Clientes"));
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(outcome.replied());
  EXPECT_EQ(outcome.error(), TransportError::kTimeout) << outcome.message();
  EXPECT_EQ(outcome.message(), "La plataforma no respondió a tiempo: menos de 2048 bytes en 2 s");
  EXPECT_GE(took, std::chrono::milliseconds(1900));
  EXPECT_LT(took, std::chrono::seconds(4));
}

TEST_F(HttpsClientTest, AnEndlessReplyEndsThePostAtTheReplyLimit) {
  StartSim().Script("Clientes", MethodScript::Endless(200));
  CurlHttpsClient client(TrustingSettings());
  PostOutcome outcome = client.Post(Url(), Envelope("<a/>", "Clientes"));
  ASSERT_FALSE(outcome.replied());
  // The default limit in the message is 1,048,576 bytes, and a refused reply leaves the body
  // empty.
  EXPECT_EQ(outcome.error(), TransportError::kReplyTooLarge);
  EXPECT_EQ(outcome.message(),
            "La respuesta de la plataforma es demasiado grande; se descartó: más de 1048576 bytes");
  EXPECT_TRUE(outcome.body().empty());
  // The client recovers on the next post.
  EXPECT_EQ(client.Post(Url(), Envelope("<a/>", "Productos")).status(), 200);
}

// Both replies carry status 503, so the limit applies whatever the status. 1,001 bytes against a
// limit of 1,000 is refused, and exactly 1,000 is taken: the limit is inclusive.
TEST_F(HttpsClientTest, AReplyOneBytePastTheLimitIsRefusedAndOneAtTheLimitTaken) {
  ClientSettings settings = TrustingSettings();
  settings.reply_limit = 1000;
  StartSim().Script("Clientes", MethodScript::Answer(503, std::string(1001, 'e')));
  sim_->Script("Productos", MethodScript::Answer(503, std::string(1000, 'e')));
  CurlHttpsClient client(settings);
  EXPECT_EQ(client.Post(Url(), Envelope("<a/>", "Clientes")).error(),
            TransportError::kReplyTooLarge);
  const PostOutcome at_limit = client.Post(Url(), Envelope("<a/>", "Productos"));
  ASSERT_TRUE(at_limit.replied()) << at_limit.message();
  EXPECT_EQ(at_limit.body().size(), 1000u);
}

// On a slow line the kernel takes the end of a body into its buffers long before the line has
// carried it; the post still moves while those bytes drain, and must not be taken for silent.
TEST_F(HttpsClientTest, ABodyDrainingFromTheKernelsBuffersIsNoSilence) {
  // 640 KiB at 64 KiB a second takes about 10 s through the relay, far past both 2 s limits.
  // Success shows progress is measured on what the line actually carries.
  constexpr std::size_t kRate = 64 * 1024;
  StartSim();
  sorvel::LineRelay line(sim_->port(), {.upload_bytes_per_second = kRate});
  ClientSettings settings = TrustingSettings();
  settings.inactivity_limit = std::chrono::seconds(2);
  settings.rate_window = std::chrono::seconds(2);
  CurlHttpsClient client(settings);
  const std::string xml(10 * kRate, 'x');
  PostOutcome outcome = client.Post(line.base_url() + "api/api.php", Envelope(xml, "Productos"));
  ASSERT_TRUE(outcome.replied()) << outcome.message();
  EXPECT_EQ(outcome.status(), 200);
  ASSERT_EQ(sim_->Requests().size(), 1u);
  EXPECT_EQ(sim_->Requests()[0].xml.size(), xml.size());
}

TEST(ClientSettingsTest, TheServicesLimitsAreSixtySecondsAndAKilobyteASecond) {
  const ClientSettings settings;
  EXPECT_EQ(settings.inactivity_limit, std::chrono::seconds(60));
  EXPECT_EQ(settings.rate_window, std::chrono::seconds(60));
  EXPECT_EQ(settings.minimum_bytes_per_second, 1024u);
}

// The tests below run with the service's rules on windows scaled down from its 60 s to kWindow, so
// that each takes seconds; the minimum rate stays the service's.

TEST_F(HttpsClientTest, SlowUplinkAPostFlowingAt40KBPerSecondForTwoAndAHalfWindowsCompletes) {
  constexpr std::size_t kRate = 40 * 1024;
  StartSim();
  sorvel::LineRelay line(sim_->port(), {.upload_bytes_per_second = kRate});
  CurlHttpsClient client(ScaledSettings());
  // 40 KiB/s × 2 s × 5/2 = 204,800 bytes, about 5 s on the line. The time check asks for at least
  // two windows, 4 s, and the rate stays far above the minimum.
  const std::string xml(kRate * kWindow.count() * 5 / 2, 'x');
  const auto start = std::chrono::steady_clock::now();
  PostOutcome outcome = client.Post(line.base_url() + "api/api.php", Envelope(xml, "Productos"));
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(outcome.replied()) << outcome.message();
  EXPECT_EQ(outcome.status(), 200);
  EXPECT_GE(took, kWindow * 2);
  ASSERT_EQ(sim_->Requests().size(), 1u);
  EXPECT_EQ(sim_->Requests()[0].xml.size(), xml.size());
}

TEST_F(HttpsClientTest,
       SlowUplinkATrickleOfAByteEveryTwelfthOfTheWindowEndsWithinTheWindowAndASecond) {
  // 2,000 ms / 12 is about 166 ms between bytes, about 6 bytes a second. The line is never silent
  // for the 2 s limit, so the rate rule alone ends the post, within the window plus a second.
  const auto interval = std::chrono::milliseconds(kWindow) / 12;
  StartSim().Script("Clientes", MethodScript::Trickled(interval, std::string(100, 'O')));
  CurlHttpsClient client(ScaledSettings());
  const auto start = std::chrono::steady_clock::now();
  PostOutcome outcome = client.Post(Url(), Envelope("<a/>", "Clientes"));
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(outcome.replied());
  EXPECT_EQ(outcome.error(), TransportError::kTimeout) << outcome.message();
  EXPECT_GE(took, kWindow - std::chrono::milliseconds(100));
  EXPECT_LT(took, kWindow + std::chrono::seconds(1));
}

// A platform that reads the body at a fixed 1,100 bytes a second, just above the minimum of 1,024,
// and then thinks for most of the silence limit before it answers: the line's pace shows in what
// the platform acknowledges, whatever the kernel's queues took in at once, and a platform that
// works on a request it has whole is no slow line.
TEST_F(HttpsClientTest, ABodyReadAtAFixedRateJustAboveTheMinimumArrivesAndIsAnswered) {
  // 1,100 × 2 × 3 = 6,600 bytes take about 6 s. Each 2 s window carries about 2,200 bytes, above
  // the 2,048 needed. The 1.4 s of thinking stays under the 2 s silence limit, so the total is at
  // least 4 s + 1.4 s.
  constexpr std::size_t kRate = 1100;
  const auto thinking = kWindow * 7 / 10;
  StartSim().Script("Productos", MethodScript::Delayed(thinking));
  sorvel::LineRelay line(sim_->port(), {.upload_bytes_per_second = kRate});
  CurlHttpsClient client(ScaledSettings());
  const std::string xml(kRate * kWindow.count() * 3, 'x');
  const auto start = std::chrono::steady_clock::now();
  PostOutcome outcome = client.Post(line.base_url() + "api/api.php", Envelope(xml, "Productos"));
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(outcome.replied()) << outcome.message();
  EXPECT_EQ(outcome.status(), 200);
  EXPECT_GE(took, kWindow * 2 + thinking);
  ASSERT_EQ(sim_->Requests().size(), 1u);
  EXPECT_EQ(sim_->Requests()[0].xml.size(), xml.size());
}

// The same platform stops reading part way, the connection still open: no byte gets through any
// more, though the client's queues are full of the rest of the body. (A rate window longer than the
// silence limit lets the silence rule alone decide.)
TEST_F(HttpsClientTest, ABodyThatGetsNoByteThroughForTheLimitIsCutAsSilent) {
  StartSim();
  sorvel::LineRelay line(sim_->port(),
                         {.upload_bytes_per_second = 1100, .stall_after_upload_bytes = 2000});
  ClientSettings settings = ScaledSettings();
  // A 20 s rate window cannot close within the test, so only the 2 s silence rule can end the
  // post.
  settings.rate_window = kWindow * 10;
  CurlHttpsClient client(settings);
  const auto start = std::chrono::steady_clock::now();
  PostOutcome outcome =
      client.Post(line.base_url() + "api/api.php", Envelope(std::string(20000, 'x'), "Productos"));
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(outcome.replied());
  EXPECT_EQ(outcome.message(), "La plataforma no respondió a tiempo: sin datos durante 2 s");
  // The 2,000 bytes take about 1.8 s, the silence after them two more.
  EXPECT_LT(took, kWindow * 3);
  // The body never arrives whole, so the simulator records no request.
  EXPECT_TRUE(sim_->Requests().empty());
}

// A platform that sends its status line and headers when most of the limit has gone, and its body
// as long again later: every byte received counts, headers included, and a server that thinks is no
// trickle.
TEST_F(HttpsClientTest, HeadersAndBodyEachWithinTheLimitOfWhatCameBeforeArrive) {
  // Headers and body each come after 1.4 s, under the 2 s silence limit, so the post takes at
  // least 2.8 s and still succeeds.
  const auto pause = kWindow * 7 / 10;
  StartSim().Script("Clientes", MethodScript::HeadersThenBody(pause, pause));
  CurlHttpsClient client(ScaledSettings());
  const auto start = std::chrono::steady_clock::now();
  PostOutcome outcome = client.Post(Url(), Envelope("<a/>", "Clientes"));
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(outcome.replied()) << outcome.message();
  EXPECT_EQ(outcome.status(), 200);
  EXPECT_EQ(outcome.body(), "OK");
  EXPECT_GE(took, pause * 2);
}

TEST_F(HttpsClientTest, AStopRequestInterruptsThePostInProgressAndTheNextOnes) {
  StartSim().Script("Clientes",
                    MethodScript::Trickled(std::chrono::milliseconds(200), std::string(1000, 'O')));
  std::stop_source stop;
  // The client holds the stop token. Once stop is requested, the post in progress and every later
  // post end as interrupted.
  CurlHttpsClient client(TrustingSettings(), stop.get_token());
  std::chrono::steady_clock::time_point asked;
  std::thread stopper([&] {
    // Once the platform has the request and is trickling its reply.
    while (sim_->Requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    asked = std::chrono::steady_clock::now();
    stop.request_stop();
  });
  PostOutcome outcome = client.Post(Url(), Envelope("<a/>", "Clientes"));
  const auto took = std::chrono::steady_clock::now() - asked;
  stopper.join();
  ASSERT_FALSE(outcome.replied());
  EXPECT_EQ(outcome.error(), TransportError::kInterrupted) << outcome.message();
  EXPECT_EQ(outcome.message(), "El envío se detuvo porque se pidió detener el proceso");
  EXPECT_LT(took, std::chrono::milliseconds(2000));
  EXPECT_EQ(outcome.message().find(kSecret), std::string::npos);

  PostOutcome later = client.Post(Url(), Envelope("<a/>", "Productos"));
  EXPECT_EQ(later.error(), TransportError::kInterrupted);
  // The later post never reaches the simulator: the count stays at the one request.
  EXPECT_EQ(sim_->Requests().size(), 1u);
}

TEST_F(HttpsClientTest, CarriesAMegabyteEachWay) {
  // 1 << 20 is 1,048,576 bytes, exactly the default reply limit, so it is accepted. The body
  // starts with "OK", and the upload is the same size.
  std::string large_reply(1 << 20, 'r');
  large_reply.front() = 'O';
  large_reply[1] = 'K';
  StartSim().Script("Productos", MethodScript::Answer(200, large_reply));
  std::string xml(1 << 20, 'x');
  CurlHttpsClient client(TrustingSettings());
  PostOutcome outcome = client.Post(Url(), Envelope(xml, "Productos"));
  ASSERT_TRUE(outcome.replied()) << outcome.message();
  EXPECT_EQ(outcome.body(), large_reply);
  ASSERT_EQ(sim_->Requests().size(), 1u);
  EXPECT_EQ(sim_->Requests()[0].xml, xml);
}

TEST_F(HttpsClientTest, KeepsUtf8BytesUnchanged) {
  const std::string text = "a\xC3\xB1o \xE2\x82\xAC \xF0\x9F\x98\x80";  // año € and an emoji
  StartSim().Script("Clientes", MethodScript::Answer(200, "OK " + text));
  CurlHttpsClient client(TrustingSettings());
  // The text goes through unchanged both ways: inside the recorded xml and back in the reply body.
  PostOutcome outcome = client.Post(Url(), Envelope("<n>" + text + "</n>", "Clientes"));
  ASSERT_TRUE(outcome.replied()) << outcome.message();
  EXPECT_EQ(outcome.body(), "OK " + text);
  ASSERT_EQ(sim_->Requests().size(), 1u);
  EXPECT_EQ(sim_->Requests()[0].xml, "<n>" + text + "</n>");
}

}  // namespace
}  // namespace tarv::https
