#pragma once

#include <string>

#include "configurator/schema/product_schema.h"
#include "configurator/schema/schema_step.h"
#include "platform/status/status.h"

namespace tarv::fb {
class Attachment;
}

namespace tarv::schema {

// The detail of a failure of VerificaTabla(): the step that failed (1, or 1000 onwards).
struct FailedStep {
  int number = 0;
};

// The number of the step that `failure`, a failure of VerificaTabla(), names; 0 for any other
// status.
int FailedStepOf(const Status& failure);

// The user's message for a failure of `step`: "Error al actualizar al Paso <n>. Verifique que no
// haya usuarios conectados y vuelva a intentarlo.".
std::string StepFailureMessage(int step);

// Brings the product's objects in a company database up to the last step of a schema plan.
//
// The applied steps are recorded in QXTARV_VERSION_DB; the current version is the highest one
// recorded. Each step runs in its own transaction together with its version row, so a failed step
// leaves the database at the previous version and the next run resumes at the failed step.
class SchemaInstaller {
 public:
  // `company` must be connected and outlive the installer; `plan` must outlive it too. Tests pass a
  // plan of their own, for example with a step that fails.
  explicit SchemaInstaller(fb::Attachment& company, const SchemaPlan& plan = ProductSchema());

  // Runs step 1 when the version cannot be read, then each step whose precondition is the version
  // found at that moment, in ascending order. Stops at the first failing step, whose work is rolled
  // back, and reports it; the later steps are not tried. A database at the last version, or at a
  // version that is no step number, is left unchanged. OK when every step either ran or was not
  // due; else the failure of the step that failed, with the database's kind and own error text
  // (for a log) and FailedStep as its detail. Never throws for a database failure.
  Status VerificaTabla();

 private:
  fb::Attachment& company_;
  const SchemaPlan& plan_;
};

}  // namespace tarv::schema
