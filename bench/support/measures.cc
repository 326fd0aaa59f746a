#include "bench/support/measures.h"

#include <sys/resource.h>

namespace tarv::bench {

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace tarv::bench
