/*
 * Gates a company database before the main window lets anyone work on it. Run first reads the
 * ERP's highest version and requires at least kOldestMicrosip. CheckVersionAndInstall then reads
 * the version again in a transaction of its own, requires at least kOldestForSchema, and hands the
 * database to the schema installer with the plan given at construction. Each failing check shows
 * its message before returning, so the caller only acts on the returned outcome.
 */
#include "configurator/mainwindow/startup_checks.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "configurator/schema/schema_installer.h"
#include "platform/desktop/message_boxes.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/error.h"
#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"

namespace tarv::configurator {
namespace {

constexpr std::string_view kMicrosipVersionSql = "SELECT MAX(VERSION_DB) VERSION FROM VERSIONES_DB";
constexpr std::string_view kLatestVersionSql =
    "SELECT FIRST 1 A.VERSION_DB FROM VERSIONES_DB A ORDER BY A.VERSION_DB DESC";

constexpr std::string_view kMicrosipTooOld =
    "La aplicación no es compatible con la versión de Microsip. Actualice su Sistema Microsip a la Versión 2023 "
    "o superior. ";
constexpr std::string_view kMicrosipUnreadable =
    "La aplicación no es compatible con la versión de Microsip.";
constexpr std::string_view kMicrosipTooOldForSchema =
    "La versión Microsip debe ser la primera 2021 o superiores.\n"
    "La aplicación se cerrará.\n"
    "Actualice su versión Microsip.";
constexpr std::string_view kMetadataError =
    "Se ha producido un error de metadatos. Consulte a su Distribuidor Microsip. ";
constexpr std::string_view kVersionCheckFailed = "Error al verificar versión.";

}  // namespace

StartupChecks::StartupChecks(fb::Attachment& company, desktop::MessageBoxes& boxes,
                             const schema::SchemaPlan& plan)
    : company_(company), boxes_(boxes), plan_(plan) {}

StartupOutcome StartupChecks::Run() {
  if (!VerificaVersionMsp(kOldestMicrosip)) return StartupOutcome::kEndProgram;
  return CheckVersionAndInstall();
}

bool StartupChecks::VerificaVersionMsp(int version_microsip) {
  std::int64_t version = 0;
  try {
    // Only reads: the transaction is rolled back when it goes.
    fb::Transaction metadata(company_);
    metadata.Start();
    fb::Statement query(metadata, kMicrosipVersionSql);
    // version stays 0 when the callback never runs, and 0 is below any required version, so an
    // unread row fails the gate instead of passing it.
    fb::ReadFirstRow(query, [&](const fb::Statement& row) { version = row.GetInt("VERSION"); });
  } catch (const fb::Error&) {
    boxes_.Information(kMicrosipUnreadable);
    return false;
  }
  // Example: with version_microsip 1205, a database at 1205 passes, while one at 1204 shows
  // kMicrosipTooOld and gives false.
  if (version >= version_microsip) return true;
  boxes_.Information(kMicrosipTooOld);
  return false;
}

StartupOutcome StartupChecks::CheckVersionAndInstall() {
  try {
    fb::Transaction version_check(company_);
    version_check.Start();
    std::int64_t latest = 0;
    {
      fb::Statement query(version_check, kLatestVersionSql);
      fb::ReadFirstRow(query, [&](const fb::Statement& row) { latest = row.GetInt("VERSION_DB"); });
    }
    // Example: a latest version of 1168 ends the program here, while 1169 goes on to the
    // installer.
    if (latest < kOldestForSchema) {
      boxes_.Information(kMicrosipTooOldForSchema);
      return StartupOutcome::kEndProgram;
    }
    if (!VerificaTabla()) return StartupOutcome::kEndProgram;
    // Committed only after the installer succeeds; the early returns above leave this transaction
    // to be rolled back when it goes out of scope.
    version_check.Commit();
    return StartupOutcome::kShowLogPage;
  } catch (const fb::Error& error) {
    // The transaction has been rolled back on the way out.
    boxes_.Information(std::string(kVersionCheckFailed) + "\r" + error.what());
    // A read or server failure keeps the window open without a page, unlike the version gates,
    // which end the program.
    return StartupOutcome::kStayWithoutPage;
  }
}

bool StartupChecks::VerificaTabla() {
  const Status installed = schema::SchemaInstaller(company_, plan_).VerificaTabla();
  if (installed.ok()) return true;
  // Shows two boxes in turn: first the step the installer tagged on the failure (0 when it carries
  // none), then the general metadata message.
  boxes_.Error(schema::StepFailureMessage(schema::FailedStepOf(installed)));
  boxes_.Error(kMetadataError);
  return false;
}

}  // namespace tarv::configurator
