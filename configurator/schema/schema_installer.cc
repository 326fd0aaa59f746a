#include "configurator/schema/schema_installer.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/firebird/attachment.h"
#include "platform/firebird/error.h"
#include "platform/firebird/script_runner.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"

namespace tarv::schema {
namespace {

constexpr int kVersionTableStep = 1;

// Only tells whether the version table can be read at all.
constexpr std::string_view kProbeVersionSql = "SELECT MAX(VERSION) FROM QXTARV_VERSION_DB ";
constexpr std::string_view kReadVersionSql = "SELECT MAX(VERSION) VER FROM QXTARV_VERSION_DB ";
constexpr std::string_view kNewRowIdSql = "EXECUTE PROCEDURE GEN_DOCTO_ID";

std::string RecordVersionSql(int step) {
  return "INSERT INTO QXTARV_VERSION_DB(VERSION_ID, VERSION)\nVALUES( :VERSION_ID , " +
         std::to_string(step) + ")";
}

// Every step's work goes into one transaction, started here when none is running.
void EnsureStarted(fb::Transaction& transaction) {
  if (!transaction.IsActive()) transaction.Start();
}

// Undoes the work of a failed step. A rollback the server refuses leaves nothing more to do: the
// transaction is abandoned with the connection.
void Undo(fb::Transaction& transaction) {
  try {
    if (transaction.IsActive()) transaction.Rollback();
  } catch (const fb::Error&) {
  }
}

bool VersionTableReadable(fb::Transaction& transaction) {
  try {
    fb::Statement probe(transaction, kProbeVersionSql);
    probe.Open();
    probe.Fetch();
    return true;
  } catch (const fb::Error&) {
    return false;
  }
}

// The highest recorded step; 0 for an empty table.
int CurrentVersion(fb::Transaction& transaction) {
  fb::Statement query(transaction, kReadVersionSql);
  query.Open();
  query.Fetch();
  return static_cast<int>(query.GetInt("VER"));
}

std::int64_t NewVersionRowId(fb::Transaction& transaction) {
  fb::Statement generator(transaction, kNewRowIdSql);
  generator.Execute();
  return generator.GetInt("DOCTO_ID");
}

void RunStatements(fb::Transaction& transaction, const std::vector<std::string>& statements) {
  for (const std::string& statement : statements) transaction.ExecuteAsGiven(statement);
}

// Creates the step's objects and records its number, all in `transaction`, then commits.
void ApplyStep(fb::Transaction& transaction, const SchemaStep& step) {
  std::int64_t row_id = 0;
  if (step.script.empty()) {
    // An inline step draws its version row's id before its statements run.
    row_id = NewVersionRowId(transaction);
    RunStatements(transaction, step.statements);
  } else {
    fb::RunScript(transaction, step.script);
    row_id = NewVersionRowId(transaction);
  }
  {
    fb::Statement record(transaction, RecordVersionSql(step.number));
    record.SetInt("VERSION_ID", row_id);
    record.Execute();
  }
  transaction.Commit();
}

Status StepFailure(int step, const fb::Error& error) {
  return error.status().WithDetail(FailedStep{step});
}

}  // namespace

int FailedStepOf(const Status& failure) {
  const FailedStep* step = failure.detail<FailedStep>();
  return step != nullptr ? step->number : 0;
}

std::string StepFailureMessage(int step) {
  return "Error al actualizar al Paso " + std::to_string(step) +
         ". Verifique que no haya usuarios conectados y vuelva a intentarlo.";
}

SchemaInstaller::SchemaInstaller(fb::Attachment& company, const SchemaPlan& plan)
    : company_(company), plan_(plan) {}

Status SchemaInstaller::VerificaTabla() {
  fb::Transaction metadata(company_);
  try {
    EnsureStarted(metadata);
    if (!VersionTableReadable(metadata)) {
      RunStatements(metadata, plan_.version_table_statements);
      metadata.Commit();
    }
  } catch (const fb::Error& error) {
    Undo(metadata);
    return StepFailure(kVersionTableStep, error);
  }

  for (const SchemaStep& step : plan_.steps) {
    try {
      EnsureStarted(metadata);
      if (CurrentVersion(metadata) == step.applies_at) ApplyStep(metadata, step);
    } catch (const fb::Error& error) {
      Undo(metadata);
      return StepFailure(step.number, error);
    }
  }
  return Status::OK();
}

}  // namespace tarv::schema
