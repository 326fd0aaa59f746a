/*
 * Maps request paths to files below the program folder and serves their contents with a content
 * type chosen by extension. Serve calls Resolve, which refuses encoded separators, bad encoding
 * and empty or dot segments, and which picks the type. When the generated JS client is asked for,
 * Serve refreshes it on disk. It then reads the file by its segments through ReadServedFile.
 */
#include "restserver/static_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <vector>

#include "common/served_file_limit.h"
#include "platform/http/percent_decoding.h"
#include "platform/posix/descriptor.h"

namespace tarv::rest {
namespace {

namespace fs = std::filesystem;

struct FileType {
  std::string_view extension;
  const char* content_type;
};

// Only these extensions are served; any other name, including one without an extension, resolves
// to nothing.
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
  // The last dot decides: "a.min.JS" gives "js", while "name." gives an empty extension and no
  // type.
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
  // The text is lowercased so %2F and %5C are caught too. This runs before decoding, because
  // decoding would turn them into real separators.
  return lowered.find("%2f") != std::string::npos || lowered.find("%5c") != std::string::npos;
}

// The contents of the file `segments` name below the folder `root`, reached without following a
// link at any step: a regular file that has no other name (a hard link could give a log or the
// connection file a served name) and holds at most kServedFileLimit bytes. Nothing otherwise.
std::optional<std::string> ReadServedFile(const fs::path& root,
                                          const std::vector<std::string>& segments) {
  Descriptor entry(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Each segment but the last is opened as a directory relative to the one before, with
  // O_NOFOLLOW, so a symbolic link on the way fails. A failed open ends the loop with a negative
  // descriptor.
  for (std::size_t i = 0; i + 1 < segments.size() && entry.get() >= 0; ++i) {
    entry.Reset(
        openat(entry.get(), segments[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  if (entry.get() < 0) return std::nullopt;
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  entry.Reset(openat(entry.get(), segments.back().c_str(),
                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  // The checks run on the opened descriptor, so the file read is the one checked, not one put in
  // its place by name afterwards.
  if (entry.get() < 0 || fstat(entry.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_nlink != 1 || static_cast<std::size_t>(info.st_size) > kServedFileLimit) {
    return std::nullopt;
  }
  std::string contents;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(entry.get(), buffer, sizeof buffer);
    // End of file returns what was read; an empty file gives an empty string.
    if (got == 0) return contents;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    contents.append(buffer, static_cast<std::size_t>(got));
    // A file that grew while it was read.
    if (contents.size() > kServedFileLimit) return std::nullopt;
  }
}

}  // namespace

StaticFiles::StaticFiles(fs::path root, fs::path program_file, std::string js_client)
    : root_(std::move(root)),
      program_file_(std::move(program_file)),
      js_client_(std::move(js_client)) {}

std::optional<StaticFiles::Resolved> StaticFiles::Resolve(std::string_view raw_path) const {
  if (HasEncodedSeparator(raw_path)) return std::nullopt;
  http::DecodedText decoded = http::PercentDecode(raw_path);
  if (!decoded.well_formed || decoded.text.find('\0') != std::string::npos ||
      decoded.text.find('\\') != std::string::npos) {
    return std::nullopt;
  }
  std::vector<std::string> segments;
  // Splitting "/css/site.css" gives "css" and "site.css". A trailing or doubled slash yields an
  // empty segment, and an empty path yields one empty segment; all of these are refused below.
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
  // Serve uses this joined path only to recognise the JS client; it reads the file by the
  // segments.
  for (const std::string& segment : segments) file /= segment;
  return Resolved{file, std::move(segments), content_type};
}

void StaticFiles::RefreshJsClient() {
  std::lock_guard<std::mutex> lock(js_client_mutex_);
  fs::path target = root_ / kJsClientPath;
  std::error_code error;
  // The client is rewritten when it is missing or older than the program file; an error reading
  // either time leaves it as it is.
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
  // The refresh comes before the read, so a client on disk that is older than the program is
  // rewritten first.
  if (resolved->file == root_ / kJsClientPath) RefreshJsClient();
  std::optional<std::string> contents = ReadServedFile(root_, resolved->segments);
  if (!contents) return std::nullopt;
  return http::HttpResponse{200, resolved->content_type, std::move(*contents), {}};
}

}  // namespace tarv::rest
