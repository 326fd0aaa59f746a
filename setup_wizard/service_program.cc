/*
 * Maps a service program's file name to its service name through a fixed table searched in order;
 * the first exact match wins.
 */
#include "setup_wizard/service_program.h"

namespace tarv::setup_wizard {
namespace {

struct ServiceRow {
  std::string_view program;
  std::string_view service;
};

constexpr ServiceRow kServiceTable[] = {
    {"APITarvQorin", "API_TARV_QORIN"},
};

}  // namespace

std::optional<std::string> ServiceNameOf(std::string_view program) {
  for (const ServiceRow& row : kServiceTable) {
    if (row.program == program) return std::string(row.service);
  }
  return std::nullopt;
}

}  // namespace tarv::setup_wizard
