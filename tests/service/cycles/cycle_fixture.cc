/*
 * For each test, starts a simulated platform over HTTPS with a server certificate from a test
 * authority, and points the test company's preferences at it. It also connects a service database
 * and a platform client whose HTTPS transport trusts that authority. Tests then queue events,
 * script the simulator's replies per method, run cycles, and inspect pending events, log rows and
 * recorded requests. The per-method reply queues are guarded by a mutex shared by the request hook
 * and ReplyInTurn.
 */
#include "tests/service/cycles/cycle_fixture.h"

#include <fstream>
#include <stop_token>

#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "service/cycles/event_cycle.h"

namespace tarv::service::cycles {

void CycleTest::SetUp() {
  sim_ = std::make_unique<sorvel::SorvelSim>(
      authority_.IssueServerCertificate(sorvel::TestCertificateAuthority::LoopbackNames()));
  sim_->Start();
  // For each request, looks up its method's queue. A method never given to ReplyInTurn keeps
  // whatever script it has. A queue that has run dry sets a default MethodScript. With a queue of
  // [A, B], the first post gets A, the second B, and the third and later posts the default.
  sim_->OnRequest([this](const sorvel::RecordedRequest& request) {
    std::lock_guard lock(replies_mutex_);
    auto turn = replies_.find(request.metodo);
    if (turn == replies_.end()) return;
    sim_->Script(request.metodo,
                 turn->second.empty() ? sorvel::MethodScript{} : turn->second.front());
    if (!turn->second.empty()) turn->second.pop_front();
  });
  service_.SetPrefer("UrlWebservice", sim_->base_url());
  service_.SetPrefer("Key", kKey);

  const auto ca_file = service_.program_folder() / "ca.pem";
  // Writes the authority's certificate beside the program so the client, through extra_ca_file,
  // accepts the simulator's certificate.
  std::ofstream(ca_file) << authority_.certificate_pem();
  https::ClientSettings settings;
  settings.extra_ca_file = ca_file.string();
  // With this limit, a reply held back past kPostTimeLimit ends as a transport failure.
  // TransportFailure relies on that.
  settings.inactivity_limit = kPostTimeLimit;
  transport_ = std::make_unique<https::CurlHttpsClient>(settings);
  platform_ = std::make_unique<PlatformClient>(*transport_, database_, &database_);

  // The tools are built only after the connection succeeds. A failed connection ends SetUp with
  // the database's message.
  const Status connected = database_.ConectarDB();
  ASSERT_TRUE(connected.ok()) << connected.message();
  tools_ = std::make_unique<CycleTools>(database_, 2);
}

void CycleTest::TearDown() {
  sim_->Stop();
  tools_.reset();
  database_.Desconectar();
}

void CycleTest::RunCycle(const CycleMember& member) {
  // A fresh stop_source that nobody asks to stop, so the cycle is never interrupted from outside.
  EventCycle(member, database_, *tools_, *platform_).Run(std::stop_source().get_token());
}

void CycleTest::Queue(std::string_view kind, int element_id) {
  // The kind is spliced into the SQL as a quoted literal, so it must not contain a single quote.
  // Every queued change passes 'A' as its second argument.
  service_.company().ExecuteSql("EXECUTE PROCEDURE QXTARV_INSERTA_EVENTO('" + std::string(kind) +
                                "', 'A', " + std::to_string(element_id) + ")");
}

std::vector<int> CycleTest::Pending(std::string_view kind) {
  // Reads through its own SYSDBA attachment and transaction, so it sees events committed by others
  // and not uncommitted work on other connections.
  fb::Attachment company(service_.company().CompanyAsSysdba());
  fb::Transaction read(company);
  read.Start();
  fb::Statement select(
      read,
      "SELECT ELEMENTO_ID FROM QXTARV_GTT_EVENTOS WHERE NOM_TABLA = :K AND PROCESO_ID = 0 "
      "ORDER BY QXTARV_GTT_EVENTO_ID");
  select.SetText("K", kind);
  select.Open();
  std::vector<int> ids;
  while (select.Fetch()) ids.push_back(static_cast<int>(select.GetInt("ELEMENTO_ID")));
  return ids;
}

int CycleTest::EventCount(std::string_view kind, int element_id) {
  fb::Attachment company(service_.company().CompanyAsSysdba());
  fb::Transaction read(company);
  read.Start();
  fb::Statement select(
      read,
      "SELECT COUNT(*) AS N FROM QXTARV_GTT_EVENTOS WHERE NOM_TABLA = :K AND ELEMENTO_ID = :E");
  select.SetText("K", kind);
  select.SetInt("E", element_id);
  select.Open();
  // COUNT(*) always yields exactly one row, so the result of Fetch is not checked.
  select.Fetch();
  return static_cast<int>(select.GetInt("N"));
}

void CycleTest::ReplyInTurn(const std::string& metodo, std::vector<sorvel::MethodScript> replies) {
  std::lock_guard lock(replies_mutex_);
  // Replaces any queue left for this method, including one only partly used.
  replies_[metodo] = std::deque<sorvel::MethodScript>(replies.begin(), replies.end());
}

std::vector<std::string> CycleTest::LogTexts() {
  std::vector<std::string> texts;
  for (const auto& row : service_.LogRows()) {
    // The checks record a failure but do not stop the loop, so every row is still collected.
    EXPECT_EQ(row.modulo, "Windows Service");
    EXPECT_EQ(row.error.find(kKey), std::string::npos) << row.error;
    texts.push_back(row.error);
  }
  return texts;
}

std::vector<sorvel::RecordedRequest> CycleTest::Posts(std::string_view metodo) {
  std::vector<sorvel::RecordedRequest> posts;
  for (auto& request : sim_->Requests()) {
    // Keeps only the requests whose metodo matches exactly; the rest of what the simulator
    // recorded is dropped.
    if (request.metodo == metodo) posts.push_back(std::move(request));
  }
  return posts;
}

}  // namespace tarv::service::cycles
