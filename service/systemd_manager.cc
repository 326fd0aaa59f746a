/*
 * Runs systemctl with environment overrides that the constructor reads once. Systemctl and
 * UnitProperties share Run, which bounds each call by the time limit and its output size.
 * UnitProperties turns "systemctl show" output into a map keyed by property name.
 */
#include "service/systemd_manager.h"

#include <systemd/sd-daemon.h>

#include <cstdlib>
#include <sstream>
#include <utility>

#include "service/install/run_program.h"

namespace tarv::service {
namespace {

// What "systemctl show" writes for a unit: a line per property, as long as a path may make it.
constexpr std::size_t kShowOutputLimit = 64 * 1024;

// An empty variable counts as unset and gives the fallback.
std::string EnvironmentOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

// The override flag checks presence only, so a set but empty TARV_SYSTEMCTL runs "systemctl" yet
// still makes IsRunning report true.
SystemctlManager::SystemctlManager(std::chrono::milliseconds time_limit)
    : systemctl_(EnvironmentOr("TARV_SYSTEMCTL", "systemctl")),
      systemctl_overridden_(std::getenv("TARV_SYSTEMCTL") != nullptr),
      unit_folder_(EnvironmentOr("TARV_UNIT_DIR", "/etc/systemd/system")),
      time_limit_(time_limit) {}

// sd_booted is positive only when the machine was booted with systemd.
bool SystemctlManager::IsRunning() { return systemctl_overridden_ || sd_booted() > 0; }

std::filesystem::path SystemctlManager::UnitFolder() { return unit_folder_; }

Result<std::string> SystemctlManager::Run(const std::vector<std::string>& arguments) {
  svcctl::SteadyWaitClock clock;
  ProgramCall call;
  call.program = systemctl_;
  call.arguments = arguments;
  call.time_limit = time_limit_;
  call.output_limit = kShowOutputLimit;
  ProgramEnd end = RunProgram(call, clock);
  // On failure the output is dropped; the message comes from FailureText with the time limit.
  if (!end.Succeeded()) return Status::Failed(FailureText("systemctl", end, time_limit_));
  return std::move(end.output);
}

Status SystemctlManager::Systemctl(const std::vector<std::string>& arguments) {
  return Run(arguments).status();
}

Result<std::map<std::string, std::string>> SystemctlManager::UnitProperties(
    const std::string& unit, const std::vector<std::string>& properties) {
  // For example, properties {"LoadState", "ExecStart"} on "X.service" give: show
  // --property=LoadState --property=ExecStart X.service.
  std::vector<std::string> arguments = {"show"};
  for (const std::string& property : properties) arguments.push_back("--property=" + property);
  arguments.push_back(unit);
  const Result<std::string> output = Run(arguments);
  if (!output.ok()) return output.status();
  std::map<std::string, std::string> values;
  std::istringstream lines(*output);
  for (std::string line; std::getline(lines, line);) {
    // Splitting at the first '=' keeps values that contain '=', such as ExecStart's "{ path=...
    // }", whole. Lines without '=' are skipped, and a repeated name keeps its last value.
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

}  // namespace tarv::service
