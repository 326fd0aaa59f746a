#pragma once

#include <string>
#include <vector>

namespace tarv::schema {

// Step 1: the version table QXTARV_VERSION_DB, its key and its grant.
std::vector<std::string> VersionTableStatements();

// Step 1000: the settings table QXTARV_CONFIG, its key, its id trigger and its grant.
std::vector<std::string> SettingsTableStatements();

}  // namespace tarv::schema
