// The files the web server hands out from the program's folder: style sheets, scripts, pictures
// and pages, and the generated JavaScript client. Nothing else in the folder (the connection file,
// logs, the program) is ever served, whatever links appear in it: a file is served only when it is
// a regular file without other names, reached from the folder without following a link. Thread
// safe.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/http_message.h"

namespace tarv::rest {

class StaticFiles {
 public:
  // `root` is the program's folder; `program_file` the running program, whose date tells whether
  // the JavaScript client is stale; `js_client` the client's source.
  StaticFiles(std::filesystem::path root, std::filesystem::path program_file,
              std::string js_client);

  // The JavaScript client's one place, relative to the root.
  static constexpr std::string_view kJsClientPath = "js/serverfunctions.js";

  // The file for `raw_path` (still percent-encoded, without query) with its content type, or
  // nothing when the path does not name a file that may be served (see above; also one larger than
  // kServedFileLimit). A request for
  // "/js/serverfunctions.js" first writes the client when it is missing or older than the program.
  std::optional<http::HttpResponse> Serve(std::string_view raw_path);

 private:
  struct Resolved {
    std::filesystem::path file;
    std::vector<std::string> segments;  // the folders and the file below the root, in order
    std::string content_type;
  };
  // The file a path names when the path is safe and its type is served; no disk access.
  std::optional<Resolved> Resolve(std::string_view raw_path) const;
  void RefreshJsClient();

  std::filesystem::path root_;
  std::filesystem::path program_file_;
  std::string js_client_;
  std::mutex js_client_mutex_;
};

}  // namespace tarv::rest
