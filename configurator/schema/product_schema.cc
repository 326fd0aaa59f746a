/*
 * Builds the step list that the schema installer walks in order: the settings step first, then one
 * step per stored script. Each step is applied only when the database's highest recorded version
 * is the number it applies at.
 */
#include "configurator/schema/product_schema.h"

#include "configurator/schema/inline_steps.h"
#include "configurator/schema/stored_scripts.h"

#include <string>
#include <utility>

namespace tarv::schema {
namespace {

constexpr int kSettingsStep = 1000;

SchemaPlan BuildProductSchema() {
  SchemaPlan plan;
  plan.version_table_statements = VersionTableStatements();
  SchemaStep settings;
  settings.number = kSettingsStep;
  // 0 is the version of an empty version table, so the settings step runs right after step 1
  // creates that table.
  settings.applies_at = 0;
  settings.statements = SettingsTableStatements();
  plan.steps.push_back(std::move(settings));
  for (const StoredScript* script = StoredScriptsBegin(); script != StoredScriptsEnd(); ++script) {
    SchemaStep step;
    step.number = script->step;
    // Example: stored script 1005 applies only when the highest recorded version is 1004.
    step.applies_at = script->step - 1;
    step.script = std::string(script->text);
    plan.steps.push_back(std::move(step));
  }
  return plan;
}

}  // namespace

const SchemaPlan& ProductSchema() {
  // Built once on first use; later calls return the same plan.
  static const SchemaPlan plan = BuildProductSchema();
  return plan;
}

std::string_view ProductSchemaDigest() { return StepSourcesDigest(); }

}  // namespace tarv::schema
