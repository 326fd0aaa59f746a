#include "configurator/initialload/load_session.h"

#include <exception>
#include <utility>

#include "configurator/initialload/resume_point.h"
#include "service/post_settings.h"

namespace tarv::configurator::initialload {

LoadSession::LoadSession(fb::Attachment& company, https::HttpsClient& transport, LoadReport& report,
                         std::stop_token stop)
    : tr_trans_(company),
      tr_aux_(company),
      platform_(transport, preferences_),
      report_(report),
      stop_(std::move(stop)) {}

void LoadSession::IniciarTrans() {
  if (tr_trans_.IsActive()) tr_trans_.Rollback();
  tr_trans_.Start();
}

void LoadSession::CerrarTrans() {
  if (tr_trans_.IsActive()) tr_trans_.Commit();
}

void LoadSession::RestartAfterFailure() {
  try {
    IniciarTrans();
  } catch (const std::exception&) {
    // See the header.
  }
}

void LoadSession::RegistraUltId(int id, std::string_view catalogo) { initialload::RegistraUltId(tr_aux_, id, catalogo); }

service::PostedDocument LoadSession::Post(std::string_view xml, std::string_view metodo) {
  service::PostSettings run_settings(settings_.url, settings_.key);
  return platform_.PostDocument(xml, metodo, run_settings);
}

bool LoadSession::RevisarVersion() { return platform_.RevisarVersion(report_); }


}  // namespace tarv::configurator::initialload
