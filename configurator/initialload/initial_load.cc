#include "configurator/initialload/initial_load.h"

#include <string>
#include <vector>

#include "configurator/initialload/block_kinds.h"
#include "configurator/initialload/catalogue_members.h"
#include "configurator/initialload/load_session.h"
#include "configurator/initialload/upload_outcome.h"
#include "platform/status/failure.h"

namespace tarv::configurator::initialload {
namespace {

// One upload of the run: a small catalogue or a block upload.
struct Upload {
  const CatalogueMember* catalogue = nullptr;
  const BlockKind* blocks = nullptr;
};

// The uploads, in the order of the run.
const Upload kUploads[] = {
    {.catalogue = &kListasPrecio}, {.catalogue = &kMonedas},      {.catalogue = &kViasEmbarque},
    {.catalogue = &kVendedores},   {.catalogue = &kCobradores},   {.catalogue = &kCondicionesPago},
    {.catalogue = &kZonaClientes}, {.catalogue = &kTipoClientes}, {.blocks = &kClientes},
    {.catalogue = &kAlmacenes},    {.blocks = &kArticulos},       {.blocks = &kArticulosKits},
};

// BuscarPGenerales: the run's settings, or false when the run must not go on
// (the reason logged).
bool BuscarPGenerales(LoadSession& session) {
  Result<LoadSettings> settings = LoadSettings();
  const Status read = CatchingFailures([&] {
    session.IniciarTrans();
    settings = ReadLoadSettings(session.preferences());
    if (settings.ok()) session.CerrarTrans();
    return Status::OK();
  });
  if (!read.ok()) {
    session.RestartAfterFailure();
    session.RegistraLog(
        read.IsConnectionLost()
            ? std::string("La conexión de internet se perdió, parámetros generales.")
            : "Parámetros generales, " + read.message());
    return false;
  }
  // A setting missing: its line says which.
  if (!settings.ok()) {
    session.RegistraLog(settings.status().message());
    return false;
  }
  session.set_settings(std::move(settings).value());
  return true;
}

}  // namespace

https::ClientSettings InitialLoadClientSettings() {
  https::ClientSettings settings = https::ClientSettings::FromEnvironment();
  settings.http_version = https::HttpVersion::k1_0;
  settings.connection.clear();
  return settings;
}

void RunInitialLoad(fb::Attachment& company, https::HttpsClient& transport, LoadReport& report,
                    std::stop_token stop) {
  LoadSession session(company, transport, report, std::move(stop));
  if (!BuscarPGenerales(session) || !session.RevisarVersion()) return;
  std::vector<UploadOutcome> outcomes;
  for (const Upload& upload : kUploads) {
    if (session.stop_requested()) return;
    outcomes.push_back(upload.catalogue ? BuscarCatalogo(*upload.catalogue, session)
                                        : BuscarBloques(*upload.blocks, session));
  }
  // The last upload's own closing line speaks only for it: a run in which anything did not reach
  // the platform ends saying what.
  if (const std::string closing = RunClosingLine(outcomes); !closing.empty())
    session.RegistraLog(closing);
}

}  // namespace tarv::configurator::initialload
