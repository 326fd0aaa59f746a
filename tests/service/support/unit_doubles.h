// Stand-ins for systemd and the machine's accounts, for the tests of the unit installer.
#ifndef TARV_TESTS_SERVICE_SUPPORT_UNIT_DOUBLES_H_
#define TARV_TESTS_SERVICE_SUPPORT_UNIT_DOUBLES_H_

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "service/install/service_accounts.h"
#include "service/systemd_manager.h"
#include "tests/service/support/entry_facts.h"

namespace tarv::service::testing {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The value of the setting `key` in the unit text `unit`, as systemd reads our paths back: without
// the quotes around a word and with "%%" as "%".
inline std::string Setting(const std::string& unit, const std::string& key) {
  const std::size_t start = unit.find("\n" + key + "=");
  if (start == std::string::npos) return "";
  const std::size_t value_start = start + key.size() + 2;
  std::string value = unit.substr(value_start, unit.find('\n', value_start) - value_start);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  std::string read;
  for (std::size_t i = 0; i < value.size(); ++i) {
    read += value[i];
    if (value[i] == '%' && i + 1 < value.size() && value[i + 1] == '%') ++i;
  }
  return read;
}

// systemd as far as the unit installer sees it: it notes each systemctl call and shows the unit of
// its folder as systemd would read it back, with `load_state`.
class FakeSystemd : public SystemdManager {
 public:
  explicit FakeSystemd(std::filesystem::path folder) : folder_(std::move(folder)) {}
  bool running = true;
  bool fail = false;
  std::string load_state = "loaded";
  std::vector<std::vector<std::string>> calls;

  bool IsRunning() override { return running; }
  std::filesystem::path UnitFolder() override { return folder_; }
  Status Systemctl(const std::vector<std::string>& arguments) override {
    calls.push_back(arguments);
    return fail ? kFailure : Status::OK();
  }
  Result<std::map<std::string, std::string>> UnitProperties(
      const std::string& unit, const std::vector<std::string>&) override {
    calls.push_back({"show", unit});
    if (fail) return kFailure;
    const std::string text = ReadFile(folder_ / unit);
    const std::string program = Setting(text, "ExecStart");
    return std::map<std::string, std::string>{
        {"LoadState", text.empty() ? "not-found" : load_state},
        {"WorkingDirectory", Setting(text, "WorkingDirectory")},
        {"ExecStart", "{ path=" + program + " ; argv[]=" + program + " ; ignore_errors=no }"}};
  }

 private:
  inline static const Status kFailure = Status::Failed("systemctl terminó con el código 1");
  std::filesystem::path folder_;
};

// The machine's accounts, where the service's user is "nobody" once made.
class FakeAccounts : public ServiceAccounts {
 public:
  std::string failure;  // when set, creating the user fails with it
  bool exists = true;
  std::vector<std::string> calls;

  Status EnsureSystemUser(const std::string& user, const std::filesystem::path& home) override {
    calls.push_back("user " + user + " " + home.string());
    if (!failure.empty()) return Status::Failed(failure);
    exists = true;
    return Status::OK();
  }
  std::optional<ServiceOwner> LookUp(const std::string&) override {
    if (!exists) return std::nullopt;
    return ServiceOwner{kNobody, kNogroup};
  }
};

// A systemctl program for tests that run the real service program: it notes each call as one line
// "systemctl ARGUMENTS" in `log`, and "show" tells the unit API_TARV_QORIN.service of the folder
// `units` as systemd reads it back (the paths quoted in the unit hold no single quote).
inline std::string SystemctlStandIn(const std::filesystem::path& log,
                                    const std::filesystem::path& units) {
  const std::string unit = (units / "API_TARV_QORIN.service").string();
  return "#!/bin/sh\n"
         "echo \"systemctl $*\" >> '" +
         log.string() +
         "'\n"
         "[ \"$1\" = show ] || exit 0\n"
         "unit='" +
         unit +
         "'\n"
         "[ -f \"$unit\" ] || { echo LoadState=not-found; exit 0; }\n"
         "echo LoadState=loaded\n"
         "echo \"WorkingDirectory=$(sed -n 's/^WorkingDirectory=//p' \"$unit\" | sed 's/%%/%/g')\"\n"
         "program=$(sed -n 's/^ExecStart=\"\\(.*\\)\"$/\\1/p' \"$unit\" | sed 's/%%/%/g')\n"
         "echo \"ExecStart={ path=$program ; argv[]=$program ; ignore_errors=no }\"\n";
}

}  // namespace tarv::service::testing

#endif  // TARV_TESTS_SERVICE_SUPPORT_UNIT_DOUBLES_H_
