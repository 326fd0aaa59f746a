/*
 * Tracks the trace files of one folder: it counts their block-rounded space and their number,
 * keeps names of the oldest in two queues and deletes from the front while a bound or the file
 * system's room is exceeded. The folder is read lazily under the mutex on the first count or
 * removal. ReadFolder rebuilds the oldest names with a bounded heap, and RemoveOldest drains
 * oldest_ before written_, reading again when named traces run out while unnamed ones remain.
 */
#include "restserver/trace_folder.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace tarv::rest {
namespace {

constexpr std::string_view kTracePrefix = "Log_metodo_";
constexpr std::uintmax_t kBlock = 4096;

// Example: 1 byte takes 4096, 4096 stays 4096, 4097 takes 8192, and 0 takes 0.
std::uintmax_t DiskSpace(std::uintmax_t size) { return (size + kBlock - 1) / kBlock * kBlock; }

}  // namespace

// names_read is raised to at least 1 so that ReadFolder never compares against the front of an
// empty heap.
TraceFolder::TraceFolder(std::filesystem::path folder, std::uintmax_t limit,
                         std::size_t count_limit, std::size_t names_read, TraceReserve reserve)
    : folder_(std::move(folder)),
      limit_(limit),
      count_limit_(count_limit),
      names_read_(std::max<std::size_t>(names_read, 1)),
      reserve_(reserve) {}

void TraceFolder::CountOnce() {
  if (counted_) return;
  ReadFolder();
  counted_ = true;
}

bool TraceFolder::HasRoomFor(std::uintmax_t bytes) const {
  struct statvfs room {};
  if (statvfs(folder_.c_str(), &room) != 0) return true;
  // f_bavail is the free block count for unprivileged users, in units of f_frsize.
  const std::uintmax_t free_bytes = std::uintmax_t{room.f_bavail} * room.f_frsize;
  // A file system that counts no files (f_files 0) has no bound on them.
  const bool files_left = room.f_files == 0 || std::uintmax_t{room.f_favail} > reserve_.files;
  // Example with the default reserve: 10000 bytes need 12288 plus 4194304 free, and at least 65
  // free files leave 64 after this one.
  return files_left && free_bytes >= DiskSpace(bytes) + reserve_.bytes;
}

bool TraceFolder::KeepsRoomFor(std::uintmax_t bytes) {
  // The first check takes no lock, so when there is room a writer never waits on another thread's
  // removals.
  if (HasRoomFor(bytes)) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  CountOnce();
  for (int removed = 0; removed < kRemovalsPerTrace && count_ > 0; ++removed) {
    RemoveOldest();
    if (HasRoomFor(bytes)) return true;
  }
  return false;
}

void TraceFolder::NoRoom() {
  std::lock_guard<std::mutex> lock(mutex_);
  CountOnce();
  // No room check between removals: the write already failed, so the full quota is removed.
  for (int removed = 0; removed < kRemovalsPerTrace && count_ > 0; ++removed) RemoveOldest();
}

void TraceFolder::ReadFolder() {
  using Time = std::filesystem::file_time_type;
  using Found = std::pair<Time, Trace>;
  // Files written within one tick of the file system's clock share their time: their names (the
  // stamp) tell them apart.
  const auto older = [](const Found& a, const Found& b) {
    return a.first != b.first ? a.first < b.first : a.second.name < b.second.name;
  };
  std::vector<Found> oldest;  // a heap whose top is the newest of the oldest found so far
  total_ = 0;
  count_ = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    std::string name = entry.path().filename().string();
    if (!name.starts_with(kTracePrefix) || !entry.is_regular_file(error)) continue;
    const std::uintmax_t size = entry.file_size(error);
    const Time written = entry.last_write_time(error);
    if (error) continue;
    total_ += DiskSpace(size);
    ++count_;
    Found found{written, {std::move(name), DiskSpace(size)}};
    // A trace that is not older than the newest of a full heap is counted but not named.
    if (oldest.size() == names_read_ && !older(found, oldest.front())) continue;
    oldest.push_back(std::move(found));
    std::push_heap(oldest.begin(), oldest.end(), older);
    // Example with names_read_ 2 and times 5, 3, 9, 1: 9 is skipped above, and adding 1 to {5, 3}
    // pops 5, leaving {3, 1}.
    if (oldest.size() > names_read_) {
      std::pop_heap(oldest.begin(), oldest.end(), older);
      oldest.pop_back();
    }
  }
  // With the same order, sort_heap leaves oldest first, as oldest_ and RemoveOldest expect.
  std::sort_heap(oldest.begin(), oldest.end(), older);
  oldest_.clear();
  for (auto& [written, trace] : oldest) oldest_.push_back(std::move(trace));
  unnamed_ = count_ - oldest_.size();
  // The fresh reading already counted the files in written_, so keeping them would count them
  // twice.
  written_.clear();
}

void TraceFolder::RemoveOldest() {
  // Traces on disk but not yet named are older than any written here, so they are read in before
  // written_ is touched.
  if (oldest_.empty() && unnamed_ > 0) ReadFolder();
  std::deque<Trace>& from = !oldest_.empty() ? oldest_ : written_;
  if (from.empty()) return;
  std::error_code ignored;  // one removed by hand is gone all the same
  std::filesystem::remove(folder_ / from.front().name, ignored);
  total_ -= from.front().space;
  --count_;
  from.pop_front();
}

void TraceFolder::Written(const std::string& name) {
  std::error_code error;
  // The size is read before taking the lock; a file that cannot be sized is not counted.
  const std::uintmax_t size = std::filesystem::file_size(folder_ / name, error);
  if (error) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!counted_) {
    CountOnce();  // this trace among them
  } else if (!written_.empty() && written_.back().name == name) {
    // Rewritten in the same millisecond through the same slot: one file still.
    total_ = total_ - written_.back().space + DiskSpace(size);
    written_.back().space = DiskSpace(size);
  } else {
    total_ += DiskSpace(size);
    ++count_;
    written_.push_back({name, DiskSpace(size)});
  }
  // Example with defaults: a count of 10005 loses 5 traces here, while 10020 loses 8 and the next
  // traces take the rest.
  for (int removed = 0;
       removed < kRemovalsPerTrace && count_ > 1 && (total_ > limit_ || count_ > count_limit_);
       ++removed) {
    RemoveOldest();
  }
}

std::uintmax_t TraceFolder::total() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return total_;
}

std::size_t TraceFolder::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

}  // namespace tarv::rest
