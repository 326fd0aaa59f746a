// The request traces ("Log_metodo_*") of the program's folder, kept under a total size and a
// count, so that calls can never fill the disk with them nor make the folder so large that
// creating a file in it grows slow. Each trace counts with the disk space it takes (its size
// rounded up to whole 4 KB blocks). Every trace written beyond a bound removes a few of the
// oldest, never many at once: a folder found far beyond its bounds (traces of an earlier run)
// shrinks by a few traces per trace written. The traces' names are kept in memory, oldest first.
// Thread safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>

namespace tarv::rest {

class TraceFolder {
 public:
  static constexpr std::uintmax_t kDefaultLimit = std::uintmax_t{256} * 1024 * 1024;
  static constexpr std::size_t kDefaultCountLimit = 10000;
  // The most traces one written trace removes.
  static constexpr int kRemovalsPerTrace = 8;

  // The traces in `folder`, at most `limit` bytes and `count_limit` files in all (once a folder
  // found beyond them has shrunk). The folder's existing traces are counted when the first trace
  // is written.
  explicit TraceFolder(std::filesystem::path folder, std::uintmax_t limit = kDefaultLimit,
                       std::size_t count_limit = kDefaultCountLimit);

  TraceFolder(const TraceFolder&) = delete;
  TraceFolder& operator=(const TraceFolder&) = delete;

  // Counts the trace file `name` (in the folder) just written, as the newest, and removes up to
  // kRemovalsPerTrace of the oldest while the traces are beyond a bound (the newest stays).
  void Written(const std::string& name);

  // The disk space and the number of the traces, as counted.
  std::uintmax_t total() const;
  std::size_t count() const;

 private:
  struct Trace {
    std::string name;
    std::uintmax_t space;
  };

  // The traces already in the folder, oldest first.
  void CountExisting();  // mutex_ held

  const std::filesystem::path folder_;
  const std::uintmax_t limit_;
  const std::size_t count_limit_;
  mutable std::mutex mutex_;
  bool counted_ = false;
  std::uintmax_t total_ = 0;
  std::deque<Trace> traces_;  // oldest first
};

}  // namespace tarv::rest
