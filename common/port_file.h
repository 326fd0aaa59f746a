// Reading the listening port from "puerto.txt" in the program's folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarv::port_file {

struct PortFileResult {
  enum class Outcome {
    kPort,        // `port` holds the last line's number, whatever it is: only one above 0 is listened on
    kMissing,     // no file: the program ends
    kUnreadable,  // present but cannot be opened: the program runs on without an HTTP server
    kInvalid,     // a line that is not an integer, or no line at all: the program ends
  };
  Outcome outcome = Outcome::kMissing;
  int port = 0;
  // The start-log lines of the reading, in order.
  std::vector<std::string> log_lines;
};

// A clean port as the installation wizard writes it: a whole number from 1 to 65535 in decimal digits,
// nothing around them. 0 for anything else.
int PortOfLine(const std::string& line);

// A line of the file as the port file's integer conversion reads it: blanks before it, then an optional
// "+" or "-", then decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing
// after the digits. A decimal number must fit 32 signed bits; a hexadecimal one 32 bits, read as two's
// complement ("$FFFFFFFF" is -1). Nothing when the line is no such integer.
std::optional<int> IntegerOfLine(std::string_view line);

// Reads "<folder>/puerto.txt". Every line must be an integer (IntegerOfLine), and the last one is the
// port. Lines end with LF, CR LF or CR; a line break ending the last line does not make an empty line,
// but any empty line is refused.
PortFileResult ReadPortFile(const std::string& folder);

}  // namespace tarv::port_file
