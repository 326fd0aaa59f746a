/*
 * Implements the initial-load fixture. `RecordingReport` keeps log lines and progress steps under
 * one mutex, so a run on another thread can write while a test reads copies. The `InitialLoadTest`
 * constructor points the company's settings at the local substitute platform and puts its CA file
 * in the environment. `Run` then executes the whole load synchronously with its own client and
 * keeps only that run's lines in `last_run_`, which `LinesWith` searches. `Requests`, `Blocks` and
 * `ItemIds` inspect what the platform received, and `ResumePoint` reads the stored resume row back
 * from the database.
 */
#include "tests/configurator/initialload/load_fixture.h"

#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

#include "configurator/initialload/initial_load.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "platform/https/curl_https_client.h"

namespace tarv::configurator::initialload {

// Locked because the run's thread appends while a test may be copying `lines_`.
void RecordingReport::RegistraLog(std::string_view log) {
  std::lock_guard lock(mutex_);
  lines_.emplace_back(log);
}

void RecordingReport::Progress(std::string_view upload, long sent, long to_send) {
  std::lock_guard lock(mutex_);
  progress_.push_back({std::string(upload), sent, to_send});
}

// Returns a copy made under the lock, so the caller can iterate it while a run keeps writing.
std::vector<std::string> RecordingReport::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<ProgressStep> RecordingReport::progress() const {
  std::lock_guard lock(mutex_);
  return progress_;
}

std::vector<std::string> InitialLoadTest::Run(std::stop_token stop,
                                              std::optional<fb::ConnectionParams> as) {
  const std::size_t before = report_.lines().size();
  // Connects as SYSDBA unless `as` gives another login.
  fb::Attachment company(as.value_or(service_.company().CompanyAsSysdba()));
  https::CurlHttpsClient client(InitialLoadClientSettings());
  RunInitialLoad(company, client, report_, std::move(stop));
  const std::vector<std::string> all = report_.lines();
  // The cast turns the unsigned count into a signed offset for the iterator arithmetic.
  last_run_.assign(all.begin() + static_cast<long>(before), all.end());
  return last_run_;
}

// Keeps the platform's order and includes only requests whose method equals `metodo` exactly.
std::vector<sorvel::RecordedRequest> InitialLoadTest::Requests(std::string_view metodo) {
  std::vector<sorvel::RecordedRequest> found;
  for (sorvel::RecordedRequest& request : platform().Requests()) {
    if (request.metodo == metodo) found.push_back(std::move(request));
  }
  return found;
}

// One list per request, in arrival order; a request with no `IdMicrosip` adds an empty list.
std::vector<std::vector<int>> InitialLoadTest::Blocks(std::string_view metodo) {
  std::vector<std::vector<int>> blocks;
  for (const sorvel::RecordedRequest& request : Requests(metodo))
    blocks.push_back(ItemIds(request.xml));
  return blocks;
}

// Opens a fresh connection, so it sees only committed rows. `point` stays nullopt when
// `ReadFirstRow` finds no row for the catalogue.
std::optional<long> InitialLoadTest::ResumePoint(std::string_view catalogo) {
  fb::Attachment attachment(service_.company().CompanyAsSysdba());
  fb::Transaction read(attachment);
  read.Start();
  fb::Statement query(
      read,
      "SELECT ELEMENTO_ID FROM QXTARV_ULT_REG WHERE NOM_TABLA = :NOM_TABLA AND PROCESO_ID = 0");
  query.SetText("NOM_TABLA", catalogo);
  std::optional<long> point;
  fb::ReadFirstRow(query, [&](const fb::Statement& row) {
    point = static_cast<long>(row.GetInt("ELEMENTO_ID"));
  });
  read.Commit();
  return point;
}

// Searches only the lines of the latest `Run`; lines written by a run started elsewhere into
// `report_` are not there.
std::vector<std::string> InitialLoadTest::LinesWith(std::string_view text) const {
  std::vector<std::string> found;
  for (const std::string& line : last_run_) {
    if (line.find(text) != std::string::npos) found.push_back(line);
  }
  return found;
}

// `platform_` is built from `service_`'s program folder, which works because `service_` is
// declared first. `setenv` is called with overwrite 1, so each test's CA file replaces the
// previous one.
InitialLoadTest::InitialLoadTest() : platform_(service_.program_folder() / "sorvel") {
  setenv("TARV_CA_FILE", platform_.ca_file().c_str(), 1);
  service_.SetPrefer("UrlWebservice", platform_.base_url());
  service_.SetPrefer("Key", kKey);
  service_.SetPrefer("Num_Reg", "100");
  service_.SetPrefer("OpcClientes", "O");
  service_.company().ExecuteSql(
      "UPDATE IMAGENES_ARTICULOS SET IMAGEN = (SELECT FIRST 1 I.IMAGEN FROM IMAGENES_ARTICULOS I "
      "WHERE I.ARTICULO_ID = 1 ORDER BY I.IMAGEN_ARTICULO_ID) WHERE ARTICULO_ID = 5");
}

// The hook drops the line and then sleeps 300 ms before returning, so the reply is only produced
// after the connection is gone. `line` is captured by reference and must outlive the script.
sorvel::MethodScript InitialLoadTest::CutsTheLine(sorvel::LineRelay& line) {
  return sorvel::MethodScript::WithHook([&line](const sorvel::RecordedRequest&) {
    line.CutNow();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  });
}

// The regex is built once and accepts a leading minus. For example,
// `<IdMicrosip>7</IdMicrosip><IdMicrosip>-2</IdMicrosip>` gives {7, -2}; `std::stoi` throws if a
// value exceeds int.
std::vector<int> ItemIds(std::string_view xml) {
  static const std::regex kId("<IdMicrosip>(-?[0-9]+)</IdMicrosip>");
  std::vector<int> ids;
  // The copy gives the `std::string` iterators that `std::sregex_iterator` needs.
  const std::string text(xml);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kId); it != std::sregex_iterator();
       ++it) {
    ids.push_back(std::stoi((*it)[1].str()));
  }
  return ids;
}

}  // namespace tarv::configurator::initialload
