#ifndef TARV_CONFIGURATOR_INITIALLOAD_LOAD_SESSION_H_
#define TARV_CONFIGURATOR_INITIALLOAD_LOAD_SESSION_H_

#include <stop_token>
#include <string_view>

#include "configurator/initialload/load_report.h"
#include "configurator/initialload/load_settings.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/transaction.h"
#include "platform/https/https_client.h"
#include "service/database/transaction_preferences.h"
#include "service/platform/platform_client.h"

namespace tarv::configurator::initialload {

// What the uploads of one run share: the company database with the read
// transaction of the uploads and the write transaction of the resume points,
// the platform, the run's settings, the report and the request to stop. Used by
// the run's thread only, which has the company connection to itself while the
// run lasts.
class LoadSession {
 public:
  // Everything must outlive the session.
  LoadSession(fb::Attachment& company, https::HttpsClient& transport, LoadReport& report,
              std::stop_token stop);

  // The uploads' read transaction.
  fb::Transaction& read_transaction() { return read_transaction_; }
  // IniciarTrans: rolls the read transaction back when active, then starts it.
  // Throws fb::Error.
  void IniciarTrans();
  // CerrarTrans: commits the read transaction when active. Throws fb::Error.
  void CerrarTrans();
  // IniciarTrans after a failure, whose own failure is left unreported: the
  // first failure is the one to tell, and a broken connection shows again on
  // the next upload.
  void RestartAfterFailure();

  // The settings rows, read in the read transaction (in a short read of its own
  // while it is not active).
  service::Preferences& preferences() { return preferences_; }

  // The settings of the run; set once they are read.
  const LoadSettings& settings() const { return settings_; }
  void set_settings(LoadSettings settings) { settings_ = std::move(settings); }

  // RegistraUltId in the resume points' transaction, committed at once (see
  // resume_point.h). A point that cannot be stored stays as it was, and the
  // upload goes on: nothing is logged.
  void RegistraUltId(int id, std::string_view catalogo);

  // Posts the document `xml` with method `metodo` to the run's address with its
  // key. Fails with the platform client's TransportFailure when no reply came.
  Result<service::PostedDocument> Post(std::string_view xml, std::string_view metodo);

  // The platform version check, reading the address and the key again; a
  // failure is written to the report. Never throws.
  bool RevisarVersion();

  LoadReport& report() { return report_; }
  // RegistraLog: one line of the report.
  void RegistraLog(std::string_view line) { report_.RegistraLog(line); }

  // True once the run has been asked to stop.
  bool stop_requested() const { return stop_.stop_requested(); }

 private:
  fb::Transaction read_transaction_;
  fb::Transaction resume_point_transaction_;
  service::TransactionPreferences preferences_{read_transaction_};
  service::PlatformClient platform_;
  LoadReport& report_;
  std::stop_token stop_;
  LoadSettings settings_;
};

}  // namespace tarv::configurator::initialload

#endif  // TARV_CONFIGURATOR_INITIALLOAD_LOAD_SESSION_H_
