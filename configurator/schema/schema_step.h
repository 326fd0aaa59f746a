#pragma once

#include <string>
#include <vector>

namespace tarv::schema {

// One numbered step of the product schema in a company database.
//
// The first steps are statements held in the program, run one by one; every later step is one
// stored script. The step records its number in QXTARV_VERSION_DB once its objects are in place.
struct SchemaStep {
  int number = 0;
  // The schema version at which the step applies: the number of the step before it (0 for the first
  // versioned step, which finds QXTARV_VERSION_DB empty).
  int applies_at = 0;
  // Inline statements, each run as given (empty for a scripted step).
  std::vector<std::string> statements;
  // The stored script (empty for an inline step): statements ended by ";"; the script runner keeps
  // each trigger and procedure definition whole.
  std::string script;
};

// Everything the installer applies, in order.
struct SchemaPlan {
  // Step 1: creates the version table itself. Run only when the version cannot be read.
  std::vector<std::string> version_table_statements;
  // Steps 1000 onwards, in ascending order.
  std::vector<SchemaStep> steps;
};

}  // namespace tarv::schema
