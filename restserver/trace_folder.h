// The request traces ("Log_metodo_*") of the program's folder, kept under a total size: every
// trace written is counted, and the oldest traces are removed while the total is above the bound,
// so that calls can never fill the disk with them. Thread safe.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tarv::rest {

class TraceFolder {
 public:
  static constexpr std::uintmax_t kDefaultLimit = std::uintmax_t{256} * 1024 * 1024;

  // The traces in `folder`, at most `limit` bytes in all. The folder's existing traces are
  // listed, oldest first, when the first trace is counted.
  explicit TraceFolder(std::filesystem::path folder, std::uintmax_t limit = kDefaultLimit);

  // Counts the trace file `name` (in the folder) just written or rewritten, then removes the
  // oldest traces until the total is within the limit (the newest one stays, whatever its size).
  void Written(const std::string& name);

  // The bytes of the traces counted.
  std::uintmax_t total() const;

 private:
  void ListFolder();  // mutex_ held

  const std::filesystem::path folder_;
  const std::uintmax_t limit_;
  mutable std::mutex mutex_;
  bool listed_ = false;
  std::deque<std::string> oldest_first_;
  std::unordered_map<std::string, std::uintmax_t> sizes_;
  std::uintmax_t total_ = 0;
};

}  // namespace tarv::rest
