// The request traces ("Log_metodo_*") of the program's folder, kept under a total size and a count,
// so that calls can never fill the disk with them nor make the folder so large that creating a file
// in it grows slow. Each trace counts with the disk space it takes (its size rounded up to whole 4
// KB blocks). Every trace written beyond a bound removes a few of the oldest, never many at once: a
// folder found far beyond its bounds (traces of an earlier run) shrinks by a few traces per trace
// written. The names of the traces written here are kept in memory, and of those found in the
// folder only the oldest few thousand at a time: the folder is read again once they are gone while
// older traces remain. On the file system that holds the folder, traces also leave a reserve of
// space and files free, so that the service's own files (its status line above all) can always be
// written: a trace that would eat into it first removes a few of the oldest, and one that still
// finds no room is not saved. Thread safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>

namespace tarv::rest {

// What the request traces leave free on their file system.
struct TraceReserve {
  std::uintmax_t bytes = 4 * 1024 * 1024;
  std::uintmax_t files = 64;
};

class TraceFolder {
 public:
  static constexpr std::uintmax_t kDefaultLimit = std::uintmax_t{256} * 1024 * 1024;
  static constexpr std::size_t kDefaultCountLimit = 10000;
  // The most traces one written trace removes.
  static constexpr int kRemovalsPerTrace = 8;

  // The traces in `folder`, at most `limit` bytes and `count_limit` files in all (once a folder
  // found beyond them has shrunk), leaving `reserve` free. The folder's existing traces are counted
  // when the first trace is written; the names of the oldest `names_read` of them are kept from
  // each reading.
  explicit TraceFolder(std::filesystem::path folder, std::uintmax_t limit = kDefaultLimit,
                       std::size_t count_limit = kDefaultCountLimit, std::size_t names_read = 4096,
                       TraceReserve reserve = TraceReserve());

  TraceFolder(const TraceFolder&) = delete;
  TraceFolder& operator=(const TraceFolder&) = delete;

  // Counts the trace file `name` (in the folder) just written, as the newest, and removes up to
  // kRemovalsPerTrace of the oldest while the traces are beyond a bound (the newest stays).
  void Written(const std::string& name);

  // True when the file system has room for a trace of `bytes` beside the reserve, after removing
  // up to kRemovalsPerTrace of the oldest traces when it had not. Also true when the free room
  // cannot be known (the write then tells).
  bool KeepsRoomFor(std::uintmax_t bytes);

  // A trace could not be saved for want of room on the file system: removes up to
  // kRemovalsPerTrace of the oldest.
  void NoRoom();

  // The disk space and the number of the traces, as counted.
  std::uintmax_t total() const;
  std::size_t count() const;

 private:
  struct Trace {
    std::string name;
    std::uintmax_t space;
  };

  // Reads the folder afresh: every trace counted, the oldest `names_read_` of them named in
  // `oldest_`, the rest unnamed. mutex_ held.
  void ReadFolder();
  // Reads the folder once, before the first trace is counted or removed. mutex_ held.
  void CountOnce();
  // Removes the oldest trace (the newest written stays). mutex_ held.
  void RemoveOldest();
  // Whether the file system has room for `bytes` and one file beside the reserve; true when that
  // cannot be known.
  bool HasRoomFor(std::uintmax_t bytes) const;

  const std::filesystem::path folder_;
  const std::uintmax_t limit_;
  const std::size_t count_limit_;
  const std::size_t names_read_;
  const TraceReserve reserve_;
  mutable std::mutex mutex_;
  bool counted_ = false;
  std::uintmax_t total_ = 0;
  std::size_t count_ = 0;
  std::deque<Trace> oldest_;   // named by the last reading of the folder, oldest first
  std::size_t unnamed_ = 0;    // found by it beyond those, all newer than them
  std::deque<Trace> written_;  // written since, oldest first
};

}  // namespace tarv::rest
