/*
 * Reads memory figures: this process's peak resident size from getrusage, and one kB field of any
 * process's /proc status.
 */
#include "bench/support/measures.h"

#include <sys/resource.h>

#include <fstream>

namespace tarv::bench {

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

long ProcessStatusKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string name;
  long value = -1;
  while (status >> name) {
    if (name == field + ":") {
      status >> value;
      return value;
    }
    // Skips the unmatched line's value and unit.
    status.ignore(1 << 10, '\n');
  }
  return -1;
}

}  // namespace tarv::bench
