#ifndef TARV_TESTS_CONFIGURATOR_INITIALLOAD_LOAD_FIXTURE_H_
#define TARV_TESTS_CONFIGURATOR_INITIALLOAD_LOAD_FIXTURE_H_

#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "configurator/initialload/load_report.h"
#include "fixtures/sorvel/line_relay.h"
#include "fixtures/sorvel/local_sorvel.h"
#include "tests/service/support/service_company.h"

namespace tarv::configurator::initialload {

// One progress report of a run.
struct ProgressStep {
  std::string upload;
  long sent = 0;
  long to_send = 0;
  bool operator==(const ProgressStep&) const = default;
};

// Keeps what a run reports, from any thread.
class RecordingReport : public LoadReport {
 public:
  void RegistraLog(std::string_view log) override;
  void Progress(std::string_view upload, long sent, long to_send) override;

  std::vector<std::string> lines() const;
  std::vector<ProgressStep> progress() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<ProgressStep> progress_;
};

// A test company at the product's schema, with the settings of a run pointing at a substitute
// platform on loopback whose certificate the initial load's client trusts (TARV_CA_FILE): key kKey,
// blocks of 100 rows, every active customer ("O"). Article 5, whose stored picture is not a JPEG,
// has article 1's picture instead, so that every active article can go out.
class InitialLoadTest : public ::testing::Test {
 protected:
  static constexpr std::string_view kKey = "clave-de-prueba-7311";

  InitialLoadTest();

  fixture::TestCompany& company() { return service_.company(); }
  sorvel::SorvelSim& platform() { return platform_.sim(); }
  void SetPrefer(std::string_view nombre, std::string_view valor) {
    service_.SetPrefer(nombre, valor);
  }

  // Runs the initial load to its end on a connection of its own, as SYSDBA unless `as` names
  // another login; returns the lines it wrote.
  std::vector<std::string> Run(std::stop_token stop = {},
                               std::optional<fb::ConnectionParams> as = std::nullopt);

  // The requests of `metodo` the platform received, in order.
  std::vector<sorvel::RecordedRequest> Requests(std::string_view metodo);
  // The IdMicrosip of every item of each request of `metodo`, one list per request.
  std::vector<std::vector<int>> Blocks(std::string_view metodo);
  // The resume point of `catalogo` (ELEMENTO_ID of its row with PROCESO_ID 0); nullopt without a
  // row.
  std::optional<long> ResumePoint(std::string_view catalogo);
  // The lines of the last run that hold `text`.
  std::vector<std::string> LinesWith(std::string_view text) const;
  // The lines of the last run.
  const std::vector<std::string>& last_run() const { return last_run_; }

  // Sends no customer: only those of the listed types, and none is listed.
  void NoCustomers() { SetPrefer("OpcClientes", "T"); }

  // Answers a request only after `line` has dropped it, while the client waits for the reply.
  static sorvel::MethodScript CutsTheLine(sorvel::LineRelay& line);

  RecordingReport report_;

 private:
  service::testing::ServiceCompany service_;
  sorvel::LocalSorvel platform_;
  std::vector<std::string> last_run_;
};

// The IdMicrosip values of the items of a document, in order (those of kit components are
// ArticuloID).
std::vector<int> ItemIds(std::string_view xml);

}  // namespace tarv::configurator::initialload

#endif  // TARV_TESTS_CONFIGURATOR_INITIALLOAD_LOAD_FIXTURE_H_
