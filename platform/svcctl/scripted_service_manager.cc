/*
 * Plays a test script for at most one named service. Requests and queries for any other name, or
 * for any name when no service was given, fail without being counted. Each request or query on the
 * known service is counted before the script decides the answer.
 */
#include "platform/svcctl/scripted_service_manager.h"

#include <algorithm>
#include <utility>

namespace tarv::svcctl {

ScriptedServiceManager::ScriptedServiceManager(std::string service, Script script)
    : service_(std::move(service)), script_(std::move(script)) {}

bool ScriptedServiceManager::Exists(const std::string& service) { return service == service_; }

std::optional<std::uint32_t> ScriptedServiceManager::Request(const std::string& service,
                                                             int& count) {
  if (service != service_) return std::nullopt;
  // Counted even when the script refuses requests, so a test also sees the attempts that were
  // refused.
  ++count;
  if (!script_.accepts_requests) return std::nullopt;
  return script_.request_checkpoint;
}

std::optional<std::uint32_t> ScriptedServiceManager::RequestStop(const std::string& service) {
  return Request(service, stop_requests_);
}

std::optional<std::uint32_t> ScriptedServiceManager::RequestStart(const std::string& service) {
  return Request(service, start_requests_);
}

std::optional<ServiceStatus> ScriptedServiceManager::Query(const std::string& service) {
  if (service != service_) return std::nullopt;
  // The index advances even when the list is empty, so queries() also counts failed queries. Past
  // the end the last status repeats: with two statuses, the third and every later query get the
  // second.
  const std::size_t index = next_status_++;
  if (script_.statuses.empty()) return std::nullopt;
  return script_.statuses[std::min(index, script_.statuses.size() - 1)];
}

std::optional<std::string> ScriptedServiceManager::InstalledProgram(const std::string& service) {
  if (service != service_ || script_.program.empty()) return std::nullopt;
  return script_.program;
}

}  // namespace tarv::svcctl
