// Reading the listening port from "puerto.txt" in the program's folder.
#pragma once

#include <string>
#include <vector>

namespace tarv::rest {

struct PortFileResult {
  enum class Outcome {
    kPort,        // `port` holds the port to listen on
    kMissing,     // no file: the program ends
    kUnreadable,  // present but cannot be opened: the program runs on without an HTTP server
    kInvalid,     // a line that is not a port, or no line at all: the program ends
  };
  Outcome outcome = Outcome::kMissing;
  int port = 0;
  // The start-log lines of the reading, in order.
  std::vector<std::string> log_lines;
};

// The port that one line of the file names, or 0 when the line is not a whole number from 1 to 65535
// (decimal digits only, nothing around them).
int PortOfLine(const std::string& line);

// Reads "<folder>/puerto.txt". Every line must be a whole number from 1 to 65535, and the last one
// is the port. Lines end with LF, CR LF or CR; a line break ending the last line does not make an
// empty line, but any empty line is refused.
PortFileResult ReadPortFile(const std::string& folder);

}  // namespace tarv::rest
