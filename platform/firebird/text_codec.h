#pragma once

#include <string>
#include <string_view>

namespace tarv::fb {

// The one place where text changes encoding between the program and the database. The program works
// in UTF-8. A connection in UTF8 (or UNICODE_FSS) passes text unchanged; every other connection
// character set (ISO8859_1, the company databases' one, or NONE) is taken as Latin-1.
class TextCodec {
 public:
  // Latin-1.
  TextCodec() = default;
  // The codec for a connection opened with this lc_ctype (letter case does not matter).
  explicit TextCodec(std::string_view lc_ctype);

  // UTF-8 program text to database bytes. A character outside Latin-1, and a byte that is not valid
  // UTF-8, becomes "?".
  std::string ToDatabase(std::string_view utf8) const;

  // Database bytes to UTF-8 program text.
  std::string FromDatabase(std::string_view bytes) const;

 private:
  bool utf8_ = false;
};

}  // namespace tarv::fb
