/*
 * Reads the REST server's port from puerto.txt and returns an outcome, the port and the Spanish
 * log lines to write. Read opens the file without following links or blocking, reads it up to a
 * bound, splits it into lines and requires every line to parse as an integer; the last line's
 * value is the port. IntegerOfLine accepts decimal or hexadecimal 32-bit integers, while
 * PortOfLine takes 1 to 5 digits up to 65535.
 */
#include "common/port_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace tarv::port_file {
namespace {

constexpr int kHighestPort = 65535;

// The file's lines without their line breaks.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\r' && c != '\n') {
      line.push_back(c);
      continue;
    }
    // A CR LF pair ends one line, not two; a lone CR or LF also ends one, so "80\r\n\r\n" gives
    // "80" and "".
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lines.push_back(std::move(line));
    line.clear();
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// What reading the file found.
enum class Found { kRead, kMissing, kUnreadable, kTooLarge };

// Reads the regular file `name` in `folder_fd` (or at the path `name` with AT_FDCWD): at most
// `limit` bytes into `text`.
Found ReadBounded(int folder_fd, const std::string& name, std::size_t limit, std::string& text) {
  // O_NOFOLLOW refuses a symbolic link at the name, and O_NONBLOCK keeps a FIFO from blocking the
  // open; ENOTDIR counts as missing.
  const int fd =
      openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? Found::kMissing : Found::kUnreadable;
  struct stat info {};
  Found found = Found::kRead;
  // Anything but a regular file is unreadable, and the loop below then never runs.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) found = Found::kUnreadable;
  char buffer[1024];
  while (found == Found::kRead) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno != EINTR) found = Found::kUnreadable;
      continue;
    }
    text.append(buffer, static_cast<std::size_t>(got));
    // The text may pass the limit by up to one buffer before the loop stops.
    if (text.size() > limit) found = Found::kTooLarge;
  }
  close(fd);
  return found;
}

// At most kShownValueLimit bytes of `value`, cut at the start of a character and marked when cut.
std::string Shown(const std::string& value) {
  if (value.size() <= kShownValueLimit) return value;
  // Backs `end` onto a UTF-8 lead byte, so the cut keeps whole characters.
  std::size_t end = kShownValueLimit;
  while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
  return value.substr(0, end) + "...";
}

PortFileResult Read(int folder_fd, const std::string& name, const std::string& folder) {
  PortFileResult result;
  const std::string path = folder + "/puerto.txt";
  std::string text;
  const Found found = ReadBounded(folder_fd, name, kPortFileLimit, text);
  if (found == Found::kMissing) {
    result.outcome = PortFileResult::Outcome::kMissing;
    result.log_lines = {"Error al iniciar el servidor.",
                        "El archivo puerto.txt no existe en el directorio: " + folder};
    return result;
  }
  // A missing file logs no processing line; every other outcome starts with it.
  result.log_lines.push_back("Procesando puerto");
  if (found == Found::kUnreadable) {
    result.outcome = PortFileResult::Outcome::kUnreadable;
    result.log_lines.push_back("Error al leer el archivo: " + path);
    result.log_lines.push_back("Verifique que el archivo exista o este disponible.");
    return result;
  }
  if (found == Found::kTooLarge) {
    result.outcome = PortFileResult::Outcome::kInvalid;
    result.log_lines.insert(result.log_lines.end(),
                            {"Error al iniciar el servidor.",
                             "El archivo puerto.txt mide más de " + std::to_string(kPortFileLimit) +
                                 " bytes, y un puerto ocupa unos pocos. ",
                             "Verifique su información en el archivo puerto.txt ",
                             "Ejemplo de puerto: 8080 ", "Error al leer puerto."});
    return result;
  }

  std::vector<std::string> lines = SplitLines(text);
  // Every line must be an integer, blank ones included; the port is the last line's value, so
  // "80\n8080" gives 8080.
  for (const std::string& line : lines) {
    const std::optional<int> number = IntegerOfLine(line);
    if (!number) {
      result.outcome = PortFileResult::Outcome::kInvalid;
      result.log_lines.insert(
          result.log_lines.end(),
          {"Error al iniciar el servidor.", "El numero de puerto es incorrecto. ",
           "Valor actual: " + Shown(line), "Verifique su información en el archivo puerto.txt ",
           "Ejemplo de puerto: 8080 ", "Error al leer puerto."});
      return result;
    }
    result.port = *number;
  }
  if (lines.empty()) {
    result.outcome = PortFileResult::Outcome::kInvalid;
    result.log_lines.push_back("Error al leer puerto.");
    return result;
  }
  result.outcome = PortFileResult::Outcome::kPort;
  result.log_lines.push_back("Puerto a utilizar: " + Shown(lines.back()));
  return result;
}

}  // namespace

int PortOfLine(const std::string& line) {
  // At most five digits keeps the value below 100000, so it cannot overflow; "65536" passes the
  // loop and ends as 0.
  if (line.empty() || line.size() > 5) return 0;
  int port = 0;
  for (char c : line) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + (c - '0');
  }
  return port <= kHighestPort ? port : 0;
}

std::optional<int> IntegerOfLine(std::string_view line) {
  // Only spaces are skipped in front; tabs or trailing blanks reach the digit loop and refuse the
  // line.
  size_t i = line.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  const bool negative = line[i] == '-';
  if (line[i] == '-' || line[i] == '+') ++i;
  std::string_view rest = line.substr(i);
  const bool hexadecimal = rest.starts_with('$') || rest.starts_with('x') ||
                           rest.starts_with('X') || rest.starts_with("0x") ||
                           rest.starts_with("0X");
  // "0x" drops two characters, "$", "x" or "X" one; "-$FF" gives -255.
  if (hexadecimal) rest.remove_prefix(rest.front() == '0' ? 2 : 1);
  if (rest.empty()) return std::nullopt;

  const int base = hexadecimal ? 16 : 10;
  // Decimal: the magnitude of a 32-bit signed integer; hexadecimal: any 32-bit pattern.
  const std::uint64_t highest = hexadecimal ? 0xFFFFFFFFu : negative ? 2147483648u : 2147483647u;
  std::uint64_t value = 0;
  for (const char c : rest) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hexadecimal && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hexadecimal && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    // Checked after each digit, so the value stays within 64 bits: at most 0xFFFFFFFF times 16
    // plus 15.
    if (value > highest) return std::nullopt;
  }
  const auto bits = static_cast<std::uint32_t>(value);
  // Negation and the cast wrap modulo 2^32: "-2147483648" gives the lowest int, and "$FFFFFFFF"
  // gives -1.
  return static_cast<int>(negative ? 0u - bits : bits);
}

PortFileResult ReadPortFile(const std::string& folder) {
  return Read(AT_FDCWD, folder + "/puerto.txt", folder);
}

PortFileResult ReadPortFileAt(int folder_fd, const std::string& folder) {
  // Opens puerto.txt relative to the folder descriptor; `folder` only names the folder in log
  // lines.
  return Read(folder_fd, "puerto.txt", folder);
}

}  // namespace tarv::port_file
