#include "restserver/static_files.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/http/percent_decoding.h"

namespace tarv::rest {
namespace {

namespace fs = std::filesystem;

struct FileType {
  std::string_view extension;
  const char* content_type;
};

constexpr FileType kServedTypes[] = {
    {"css", "text/css"},    {"js", "text/javascript"}, {"png", "image/x-png"},
    {"htm", "text/html"},   {"html", "text/html"},     {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"}, {"jpe", "image/jpeg"},     {"gif", "image/gif"},
};

std::string Lowercase(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

const char* ContentTypeOf(const std::string& file_name) {
  size_t dot = file_name.rfind('.');
  if (dot == std::string::npos) return nullptr;
  std::string extension = Lowercase(std::string_view(file_name).substr(dot + 1));
  for (const FileType& type : kServedTypes) {
    if (type.extension == extension) return type.content_type;
  }
  return nullptr;
}

// An encoded separator could smuggle a folder change past the segment checks.
bool HasEncodedSeparator(std::string_view raw_path) {
  std::string lowered = Lowercase(raw_path);
  return lowered.find("%2f") != std::string::npos || lowered.find("%5c") != std::string::npos;
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) return std::nullopt;
  std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return contents;
}

}  // namespace

StaticFiles::StaticFiles(fs::path root, fs::path program_file, std::string js_client)
    : root_(std::move(root)),
      program_file_(std::move(program_file)),
      js_client_(std::move(js_client)) {
  std::error_code error;
  canonical_root_ = fs::weakly_canonical(root_, error);
}

std::optional<StaticFiles::Resolved> StaticFiles::Resolve(std::string_view raw_path) const {
  if (HasEncodedSeparator(raw_path)) return std::nullopt;
  http::DecodedText decoded = http::PercentDecode(raw_path);
  if (!decoded.well_formed || decoded.text.find('\0') != std::string::npos ||
      decoded.text.find('\\') != std::string::npos) {
    return std::nullopt;
  }
  std::vector<std::string> segments;
  size_t start = decoded.text.starts_with('/') ? 1 : 0;
  while (start <= decoded.text.size()) {
    size_t slash = decoded.text.find('/', start);
    if (slash == std::string::npos) slash = decoded.text.size();
    segments.push_back(decoded.text.substr(start, slash - start));
    start = slash + 1;
  }
  for (const std::string& segment : segments) {
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
  }
  // Page templates are the program's own material, never pages.
  if (segments.size() > 1 && Lowercase(segments.front()) == "templates") return std::nullopt;
  const char* content_type = ContentTypeOf(segments.back());
  if (content_type == nullptr) return std::nullopt;
  fs::path file = root_;
  for (const std::string& segment : segments) file /= segment;
  return Resolved{file, content_type};
}

bool StaticFiles::InsideRoot(const fs::path& file) const {
  std::error_code error;
  fs::path real = fs::canonical(file, error);
  if (error || canonical_root_.empty()) return false;
  auto [root_end, ignored] =
      std::mismatch(canonical_root_.begin(), canonical_root_.end(), real.begin(), real.end());
  return root_end == canonical_root_.end();
}

void StaticFiles::RefreshJsClient() {
  std::lock_guard<std::mutex> lock(js_client_mutex_);
  fs::path target = root_ / kJsClientPath;
  std::error_code error;
  if (fs::exists(target, error)) {
    auto client_time = fs::last_write_time(target, error);
    if (error) return;
    auto program_time = fs::last_write_time(program_file_, error);
    if (error || client_time >= program_time) return;
  }
  fs::create_directories(target.parent_path(), error);
  fs::path temporary = target;
  temporary += ".new";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << js_client_;
    if (!file.good()) return;
  }
  fs::rename(temporary, target, error);
}

std::optional<http::HttpResponse> StaticFiles::Serve(std::string_view raw_path) {
  std::optional<Resolved> resolved = Resolve(raw_path);
  if (!resolved) return std::nullopt;
  if (resolved->file == root_ / kJsClientPath) RefreshJsClient();
  std::error_code error;
  if (!fs::is_regular_file(resolved->file, error) || !InsideRoot(resolved->file)) {
    return std::nullopt;
  }
  std::optional<std::string> contents = ReadWholeFile(resolved->file);
  if (!contents) return std::nullopt;
  return http::HttpResponse{200, resolved->content_type, std::move(*contents), {}};
}

}  // namespace tarv::rest
