// The request traces ("Log_metodo_*") of the program's folder, kept under a total size, so that
// calls can never fill the disk with them. Each trace counts with the disk space it takes (its size
// rounded up to whole 4 KB blocks). Once the traces pass three quarters of the bound, a thread of
// the folder's own removes the oldest until half of it is left; removing files is slow, and the
// calls go on meanwhile. A call whose trace would pass the bound itself waits for that removal.
// Nothing is kept per trace in memory. Thread safe.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace tarv::rest {

class TraceFolder {
 public:
  static constexpr std::uintmax_t kDefaultLimit = std::uintmax_t{256} * 1024 * 1024;

  // The traces in `folder`, at most `limit` bytes in all. The folder's existing traces are
  // counted when the first trace is written.
  explicit TraceFolder(std::filesystem::path folder, std::uintmax_t limit = kDefaultLimit);
  ~TraceFolder();  // waits for a removal in progress

  TraceFolder(const TraceFolder&) = delete;
  TraceFolder& operator=(const TraceFolder&) = delete;

  // Counts the trace file `name` (in the folder) just written; starts the removal of the oldest
  // traces past three quarters of the limit, and waits for it past the limit.
  void Written(const std::string& name);

  // The disk space of the traces, as counted.
  std::uintmax_t total() const;

 private:
  // Removes the oldest traces until those left take at most `keep` (the newest stays). Returns the
  // space of the traces found and of those removed. Runs without the lock.
  std::pair<std::uintmax_t, std::uintmax_t> Trim(std::uintmax_t keep) const;
  void RemoveOldest();  // the folder's thread

  const std::filesystem::path folder_;
  const std::uintmax_t limit_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool counted_ = false;
  bool trimming_ = false;
  bool closing_ = false;
  std::uintmax_t total_ = 0;
  std::uintmax_t written_while_trimming_ = 0;  // during a removal in progress
  std::thread remover_;
};

}  // namespace tarv::rest
