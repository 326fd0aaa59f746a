// Reading the listening port from "puerto.txt" in the program's folder.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarv::port_file {

struct PortFileResult {
  enum class Outcome {
    kPort,  // `port` holds the last line's number, whatever it is: only one above 0 is listened on
    kMissing,     // no file: the program ends
    kUnreadable,  // present but no file that can be read (a link, a FIFO, a folder, no permission):
                  // the program runs on without an HTTP server
    kInvalid,  // a line that is not an integer, no line at all, or a file too large to hold a port:
               // the program ends
  };
  Outcome outcome = Outcome::kMissing;
  int port = 0;
  // The start-log lines of the reading, in order.
  std::vector<std::string> log_lines;
};

// A clean port as the installation wizard writes it: a whole number from 1 to 65535 in decimal
// digits, nothing around them. 0 for anything else.
int PortOfLine(const std::string& line);

// A line of the file as the port file's integer conversion reads it: blanks before it, then an
// optional "+" or "-", then decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or
// "0X"; nothing after the digits. A decimal number must fit 32 signed bits; a hexadecimal one 32
// bits, read as two's complement ("$FFFFFFFF" is -1). Nothing when the line is no such integer.
std::optional<int> IntegerOfLine(std::string_view line);

// The most a port file may hold; a port line takes a few bytes.
inline constexpr std::size_t kPortFileLimit = 4096;
// The most of a refused value the log shows.
inline constexpr std::size_t kShownValueLimit = 32;

// Reads "<folder>/puerto.txt". Every line must be an integer (IntegerOfLine), and the last one is
// the port. Lines end with LF, CR LF or CR; a line break ending the last line does not make an
// empty line, but any empty line is refused. The file is opened without following a link and
// without waiting (a FIFO never holds the reader), and no more than kPortFileLimit + 1 bytes are
// read; a refused value is shown cut to kShownValueLimit bytes.
PortFileResult ReadPortFile(const std::string& folder);

// ReadPortFile for the folder open at the descriptor `folder_fd`, named `folder` in the log lines:
// for code that holds the folder it checked.
PortFileResult ReadPortFileAt(int folder_fd, const std::string& folder);

}  // namespace tarv::port_file
