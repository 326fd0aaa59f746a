#pragma once

#include <string_view>

namespace tarv::schema {

// The stored script of each scripted step (1001 onwards), compiled into the program from
// configurator/schema/steps/step_<number>.sql.
struct StoredScript {
  int step;
  std::string_view text;
};

// Every stored script, in ascending step order.
const StoredScript* StoredScriptsBegin();
const StoredScript* StoredScriptsEnd();

// A fingerprint (16 hexadecimal digits) of the SQL of every step, inline steps included.
std::string_view StepSourcesDigest();

}  // namespace tarv::schema
