/*
 * Saves a trace with POSIX calls so that the creation mode, refusal of a final link and full-write
 * looping are under its control; any failure after the file is created unlinks it, and the errno
 * becomes kNoRoom for ENOSPC or EDQUOT and kFailed otherwise.
 */
#include "restserver/trace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tarv::rest {
namespace {

constexpr mode_t kTraceMode = 0640;

TraceFileResult FailureOf(int error) {
  return error == ENOSPC || error == EDQUOT ? TraceFileResult::kNoRoom : TraceFileResult::kFailed;
}

// Writes all of `text` to `fd`; the errno of the failure, or 0.
int WriteAll(int fd, const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t step = write(fd, text.data() + written, text.size() - written);
    if (step < 0) {
      // A signal interrupted the call before any byte was written, so the same remaining span is
      // retried.
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<size_t>(step);
  }
  return 0;
}

}  // namespace

std::string TraceText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).push_back('\n');
  return text;
}

TraceFileResult SaveTraceFile(const std::filesystem::path& path, const std::string& text) {
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kTraceMode);
  if (fd < 0) return FailureOf(errno);
  int error = WriteAll(fd, text);
  // A close error counts only when every write succeeded, so the first error is the one reported.
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0) return TraceFileResult::kSaved;
  unlink(path.c_str());
  return FailureOf(error);
}

}  // namespace tarv::rest
