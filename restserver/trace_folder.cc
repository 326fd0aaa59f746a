#include "restserver/trace_folder.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

namespace tarv::rest {
namespace {

constexpr std::string_view kTracePrefix = "Log_metodo_";

}  // namespace

TraceFolder::TraceFolder(std::filesystem::path folder, std::uintmax_t limit)
    : folder_(std::move(folder)), limit_(limit) {}

void TraceFolder::ListFolder() {
  listed_ = true;
  std::vector<std::pair<std::filesystem::file_time_type, std::string>> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    std::string name = entry.path().filename().string();
    if (!name.starts_with(kTracePrefix) || !entry.is_regular_file(error)) continue;
    const std::uintmax_t size = entry.file_size(error);
    if (error) continue;
    found.emplace_back(entry.last_write_time(error), name);
    sizes_[name] = size;
    total_ += size;
  }
  std::sort(found.begin(), found.end());
  for (auto& [time, name] : found) oldest_first_.push_back(std::move(name));
}

void TraceFolder::Written(const std::string& name) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(folder_ / name, error);
  if (error) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!listed_) ListFolder();
  auto [known, added] = sizes_.try_emplace(name, 0);
  if (added) oldest_first_.push_back(name);
  total_ = total_ - known->second + size;
  known->second = size;
  while (total_ > limit_ && oldest_first_.size() > 1) {
    const std::string oldest = std::move(oldest_first_.front());
    oldest_first_.pop_front();
    auto entry = sizes_.find(oldest);
    total_ -= entry->second;
    sizes_.erase(entry);
    std::filesystem::remove(folder_ / oldest, error);
  }
}

std::uintmax_t TraceFolder::total() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return total_;
}

}  // namespace tarv::rest
