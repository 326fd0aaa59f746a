#include "restserver/trace_folder.h"

#include <algorithm>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

namespace tarv::rest {
namespace {

constexpr std::string_view kTracePrefix = "Log_metodo_";
constexpr std::uintmax_t kBlock = 4096;

std::uintmax_t DiskSpace(std::uintmax_t size) { return (size + kBlock - 1) / kBlock * kBlock; }

}  // namespace

TraceFolder::TraceFolder(std::filesystem::path folder, std::uintmax_t limit)
    : folder_(std::move(folder)), limit_(limit), remover_([this] { RemoveOldest(); }) {}

TraceFolder::~TraceFolder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  remover_.join();
}

std::pair<std::uintmax_t, std::uintmax_t> TraceFolder::Trim(std::uintmax_t keep) const {
  // The folder may hold tens of thousands of traces: the first reading keeps only their times and
  // sizes, and the second one removes by time.
  using Time = std::filesystem::file_time_type;
  std::vector<std::pair<Time, std::uintmax_t>> traces;
  std::uintmax_t found = 0;
  const auto each_trace = [this](const auto& visit) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
      if (!entry.path().filename().string().starts_with(kTracePrefix) || !entry.is_regular_file(error)) continue;
      const std::uintmax_t size = entry.file_size(error);
      const Time written = entry.last_write_time(error);
      if (!error) visit(entry.path(), written, DiskSpace(size));
    }
  };
  each_trace([&](const std::filesystem::path&, Time written, std::uintmax_t space) {
    traces.emplace_back(written, space);
    found += space;
  });
  if (found <= keep) return {found, 0};
  std::sort(traces.begin(), traces.end());
  // The time of the oldest trace to keep: every older one goes. Traces of the same time as it stay
  // (a trace written meanwhile may share it), and so does the newest.
  size_t count = 0;
  std::uintmax_t left = found;
  while (count + 1 < traces.size() && left > keep) left -= traces[count++].second;
  const Time kept_from = traces[count].first;
  std::uintmax_t removed = 0;
  each_trace([&](const std::filesystem::path& path, Time written, std::uintmax_t space) {
    std::error_code error;
    if (written < kept_from && std::filesystem::remove(path, error)) removed += space;
  });
  return {found, removed};
}

void TraceFolder::RemoveOldest() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return trimming_ || closing_; });
    if (closing_) return;
    written_while_trimming_ = 0;
    lock.unlock();
    const auto [found, removed] = Trim(limit_ / 2);
    lock.lock();
    // Counted afresh from the folder, so that no error can pile up from one removal to the next; a
    // trace written meanwhile may count twice until the next one.
    total_ = found - removed + written_while_trimming_;
    trimming_ = false;
    changed_.notify_all();
  }
}

void TraceFolder::Written(const std::string& name) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(folder_ / name, error);
  if (error) return;
  std::unique_lock<std::mutex> lock(mutex_);
  if (!counted_) {
    // The first trace: count those already there, this one with them.
    total_ = Trim(std::numeric_limits<std::uintmax_t>::max()).first;
    counted_ = true;
  } else {
    total_ += DiskSpace(size);
    written_while_trimming_ += DiskSpace(size);
  }
  if (total_ > limit_ / 4 * 3 && !trimming_) {
    trimming_ = true;
    changed_.notify_all();
  }
  changed_.wait(lock, [this] { return total_ <= limit_ || !trimming_ || closing_; });
}

std::uintmax_t TraceFolder::total() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return total_;
}

}  // namespace tarv::rest
