/*
 * Gathers what one run's uploads share: the company connection, the platform client and the
 * report. Uploads read through one read transaction, while resume points go through a separate
 * write transaction, so storing a point never commits or discards an upload's reads. IniciarTrans
 * starts the read transaction afresh, CerrarTrans commits it, and RestartAfterFailure reruns
 * IniciarTrans while dropping its failure.
 */
#include "configurator/initialload/load_session.h"

#include <utility>

#include "configurator/initialload/resume_point.h"
#include "platform/status/failure.h"
#include "service/platform/post_settings.h"

namespace tarv::configurator::initialload {

LoadSession::LoadSession(fb::Attachment& company, https::HttpsClient& transport, LoadReport& report,
                         std::stop_token stop)
    : read_transaction_(company),
      resume_point_transaction_(company),
      platform_(transport, preferences_),
      report_(report),
      stop_(std::move(stop)) {}

void LoadSession::IniciarTrans() {
  // Rolling back first means a transaction left open by a failed upload never carries its state
  // into the next one.
  if (read_transaction_.IsActive()) read_transaction_.Rollback();
  read_transaction_.Start();
}

void LoadSession::CerrarTrans() {
  if (read_transaction_.IsActive()) read_transaction_.Commit();
}

void LoadSession::RestartAfterFailure() {
  // See the header: the failure is dropped on purpose.
  static_cast<void>(CatchingFailures([this] {
    IniciarTrans();
    return Status::OK();
  }));
}

void LoadSession::RegistraUltId(int id, std::string_view catalogo) {
  // See the header: the failure is dropped on purpose.
  static_cast<void>(initialload::RegistraUltId(resume_point_transaction_, id, catalogo));
}

Result<service::PostedDocument> LoadSession::Post(std::string_view xml, std::string_view metodo) {
  // Post takes the url and key from set_settings; RunInitialLoad posts only after BuscarPGenerales
  // has set them.
  service::PostSettings run_settings(settings_.url, settings_.key);
  return platform_.PostDocument(xml, metodo, run_settings);
}

bool LoadSession::RevisarVersion() { return platform_.RevisarVersion(report_); }

}  // namespace tarv::configurator::initialload
