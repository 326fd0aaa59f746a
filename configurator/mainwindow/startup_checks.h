#pragma once

#include "configurator/schema/product_schema.h"
#include "configurator/schema/schema_step.h"

namespace tarv::fb {
class Attachment;
}

namespace tarv::desktop {
class MessageBoxes;
}

namespace tarv::configurator {

// How the main window goes on after its start-up checks.
enum class StartupOutcome {
  kShowLogPage,  // the ERP fits and the product schema is current: show the page "Visor de eventos"
  kStayWithoutPage,  // the ERP's version could not be checked (the message said so): stay, show no
                     // page
  kEndProgram,  // the ERP does not fit or the schema could not be installed (a message said so):
                // end
};

// The checks that run before the main window lets anyone work on a company: the ERP's own version,
// then the product schema, which is installed or brought up to date. Every outcome but kShowLogPage
// has shown its message through the message boxes by the time Run() returns.
class StartupChecks {
 public:
  // The oldest ERP version (VERSIONES_DB) the program works with.
  static constexpr int kOldestMicrosip = 1205;
  // The oldest ERP version on which the product schema may be installed.
  static constexpr int kOldestForSchema = 1169;

  // Everything must outlive the checks. Tests pass a plan of their own, for example with a step
  // that fails.
  StartupChecks(fb::Attachment& company, desktop::MessageBoxes& boxes,
                const schema::SchemaPlan& plan = schema::ProductSchema());

  // FormShow's checks, in order: VerificaVersionMsp(kOldestMicrosip); the ERP's version again, at
  // least kOldestForSchema; then the schema installer. Stops at the first that fails.
  StartupOutcome Run();

  // The ERP version gate: true when VERSIONES_DB holds a version of at least `version_microsip`.
  // Otherwise, or when the version cannot be read, shows why and gives false.
  bool VerificaVersionMsp(int version_microsip);

 private:
  // The second check and the installer: the outcome, with its message shown unless kShowLogPage.
  StartupOutcome CheckVersionAndInstall();
  // Runs the schema installer; on failure shows the failed step's message and the metadata message.
  bool VerificaTabla();

  fb::Attachment& company_;
  desktop::MessageBoxes& boxes_;
  const schema::SchemaPlan& plan_;
};

}  // namespace tarv::configurator
