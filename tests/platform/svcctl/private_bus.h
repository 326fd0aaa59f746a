// A D-Bus message bus of the test's own, so that tests never touch the machine's system bus.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace tarv::svcctl::testing {

// Runs dbus-daemon with the session policy on a socket in a fresh temporary folder, and ends it (by
// its process id) when destroyed.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // The bus address, empty when the daemon could not be started.
  const std::string& address() const { return address_; }

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  std::string address_;
};

}  // namespace tarv::svcctl::testing
