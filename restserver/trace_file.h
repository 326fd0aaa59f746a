// Saving one request trace file. Traces hold what callers sent (names, tax ids, phones, e-mails),
// so the file is created readable by its owner and group only (0640, less what the umask takes),
// never through a link; a trace that cannot be saved whole, on a full disk above all, leaves no
// file behind.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarv::rest {

enum class TraceFileResult {
  kSaved,
  kNoRoom,  // the file system has no space or no file left: nothing was left behind
  kFailed,  // any other failure: nothing was left behind
};

// `lines`, each followed by a line break, as one text.
std::string TraceText(const std::vector<std::string>& lines);

// Writes `text` to the file `path`, replacing it.
TraceFileResult SaveTraceFile(const std::filesystem::path& path, const std::string& text);

}  // namespace tarv::rest
