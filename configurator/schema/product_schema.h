#pragma once

#include <string_view>

#include "configurator/schema/schema_step.h"

namespace tarv::schema {

// The number of the last step: a company database at this version holds every product object.
inline constexpr int kCurrentSchemaVersion = 1016;

// The product's schema: step 1 and steps 1000..kCurrentSchemaVersion, with their SQL built into the
// program (no file is read at run time).
const SchemaPlan& ProductSchema();

// A fingerprint of the SQL of every step of ProductSchema(). It changes whenever a step does, so
// that a company database kept at the current version (a test template) can tell that it is out of
// date.
std::string_view ProductSchemaDigest();

}  // namespace tarv::schema
