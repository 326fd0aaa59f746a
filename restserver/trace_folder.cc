#include "restserver/trace_folder.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

namespace tarv::rest {
namespace {

constexpr std::string_view kTracePrefix = "Log_metodo_";
constexpr std::uintmax_t kBlock = 4096;

std::uintmax_t DiskSpace(std::uintmax_t size) { return (size + kBlock - 1) / kBlock * kBlock; }

}  // namespace

TraceFolder::TraceFolder(std::filesystem::path folder, std::uintmax_t limit, std::size_t count_limit)
    : folder_(std::move(folder)), limit_(limit), count_limit_(count_limit) {}

void TraceFolder::CountExisting() {
  using Time = std::filesystem::file_time_type;
  std::vector<std::pair<Time, Trace>> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    std::string name = entry.path().filename().string();
    if (!name.starts_with(kTracePrefix) || !entry.is_regular_file(error)) continue;
    const std::uintmax_t size = entry.file_size(error);
    const Time written = entry.last_write_time(error);
    if (!error) found.push_back({written, {std::move(name), DiskSpace(size)}});
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [written, trace] : found) {
    total_ += trace.space;
    traces_.push_back(std::move(trace));
  }
}

void TraceFolder::Written(const std::string& name) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(folder_ / name, error);
  if (error) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!counted_) {
    CountExisting();  // this trace among them
    counted_ = true;
  } else if (!traces_.empty() && traces_.back().name == name) {
    // Rewritten in the same millisecond through the same slot: one file still.
    total_ = total_ - traces_.back().space + DiskSpace(size);
    traces_.back().space = DiskSpace(size);
  } else {
    total_ += DiskSpace(size);
    traces_.push_back({name, DiskSpace(size)});
  }
  for (int removed = 0; removed < kRemovalsPerTrace && traces_.size() > 1 &&
                        (total_ > limit_ || traces_.size() > count_limit_);
       ++removed) {
    Trace& oldest = traces_.front();
    std::filesystem::remove(folder_ / oldest.name, error);  // one removed by hand is gone all the same
    total_ -= oldest.space;
    traces_.pop_front();
  }
}

std::uintmax_t TraceFolder::total() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return total_;
}

std::size_t TraceFolder::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return traces_.size();
}

}  // namespace tarv::rest
