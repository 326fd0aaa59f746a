/*
 * Checks how the port file "puerto.txt" in a folder is read into a PortFileResult. Each result has
 * an outcome (kPort, kInvalid, kMissing or kUnreadable), the port when one was read, and the exact
 * log lines that were produced. The last line of the file must convert as a 32-bit integer. Files
 * that are not regular files, or that are too large, are refused without blocking and with bounded
 * memory. The strict PortOfLine is also checked, as is reading through a folder descriptor that is
 * already open.
 */
#include "common/port_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/testing/scratch_folder.h"

namespace tarv::port_file {
namespace {

using Outcome = PortFileResult::Outcome;

// The seven log lines expected when the file has text but that text is not an integer; the value
// shown is the offending line, shortened as needed.
std::vector<std::string> RefusedLines(const std::string& value) {
  return {"Procesando puerto",
          "Error al iniciar el servidor.",
          "El numero de puerto es incorrecto. ",
          "Valor actual: " + value,
          "Verifique su información en el archivo puerto.txt ",
          "Ejemplo de puerto: 8080 ",
          "Error al leer puerto."};
}

// One table row: the file's contents, the expected outcome, the port (compared only for kPort),
// and the exact log lines.
struct PortCase {
  const char* contents;
  Outcome outcome;
  int port;
  std::vector<std::string> lines;
};

// The two log lines of a successful read, which echo the line as written, blanks and prefixes
// included.
std::vector<std::string> ReadLines(const std::string& value) {
  return {"Procesando puerto", "Puerto a utilizar: " + value};
}

// A single trailing line break is dropped, and a lone "\r" separates lines. "8080\n\n" is refused
// with an empty value because its last line is empty. "abc\n8080" shows that a non-integer earlier
// line refuses the file and is the value shown. Out-of-range 32-bit values such as "2147483648"
// are refused, while "$FFFFFFFF" wraps to -1.
TEST(PortFileTest, ReadsTheLastLineAsAnIntegerAndRefusesAnythingElse) {
  const PortCase cases[] = {
      {"8080", Outcome::kPort, 8080, ReadLines("8080")},
      {"8080\r\n", Outcome::kPort, 8080, ReadLines("8080")},
      {"8080\n9090\n", Outcome::kPort, 9090, ReadLines("9090")},
      {"8080\r9090", Outcome::kPort, 9090, ReadLines("9090")},
      {"65535", Outcome::kPort, 65535, ReadLines("65535")},
      // Integers that name no usable port are read all the same; the host decides what they mean.
      {"0", Outcome::kPort, 0, ReadLines("0")},
      {"-1", Outcome::kPort, -1, ReadLines("-1")},
      {"70000", Outcome::kPort, 70000, ReadLines("70000")},
      // The integer conversion's own forms: blanks before, a sign, hexadecimal after "$", "x" or
      // "0x".
      {" 8080", Outcome::kPort, 8080, ReadLines(" 8080")},
      {"  +8080", Outcome::kPort, 8080, ReadLines("  +8080")},
      {"$1F90", Outcome::kPort, 8080, ReadLines("$1F90")},
      {"0x1f90", Outcome::kPort, 8080, ReadLines("0x1f90")},
      {"X1F90", Outcome::kPort, 8080, ReadLines("X1F90")},
      {"-$10", Outcome::kPort, -16, ReadLines("-$10")},
      {"$FFFFFFFF", Outcome::kPort, -1, ReadLines("$FFFFFFFF")},
      {"0008080", Outcome::kPort, 8080, ReadLines("0008080")},
      {"2147483647", Outcome::kPort, 2147483647, ReadLines("2147483647")},
      {"-2147483648", Outcome::kPort, -2147483647 - 1, ReadLines("-2147483648")},
      {"8080\n\n", Outcome::kInvalid, 0, RefusedLines("")},
      {"abc", Outcome::kInvalid, 0, RefusedLines("abc")},
      {"8080 ", Outcome::kInvalid, 0, RefusedLines("8080 ")},
      {"\t8080", Outcome::kInvalid, 0, RefusedLines("\t8080")},
      {"   ", Outcome::kInvalid, 0, RefusedLines("   ")},
      {"+", Outcome::kInvalid, 0, RefusedLines("+")},
      {"- 1", Outcome::kInvalid, 0, RefusedLines("- 1")},
      {"$", Outcome::kInvalid, 0, RefusedLines("$")},
      {"0x", Outcome::kInvalid, 0, RefusedLines("0x")},
      {"$1G", Outcome::kInvalid, 0, RefusedLines("$1G")},
      {"1F90", Outcome::kInvalid, 0, RefusedLines("1F90")},
      {"8e3", Outcome::kInvalid, 0, RefusedLines("8e3")},
      {"2147483648", Outcome::kInvalid, 0, RefusedLines("2147483648")},
      {"-2147483649", Outcome::kInvalid, 0, RefusedLines("-2147483649")},
      {"$100000000", Outcome::kInvalid, 0, RefusedLines("$100000000")},
      {"abc\n8080", Outcome::kInvalid, 0, RefusedLines("abc")},
      {"", Outcome::kInvalid, 0, {"Procesando puerto", "Error al leer puerto."}},
  };
  // Each case gets a fresh folder, so no earlier file can be read in its place.
  for (const PortCase& c : cases) {
    fixture::ScratchFolder folder;
    folder.Write("puerto.txt", c.contents);
    PortFileResult result = ReadPortFile(folder.path().string());
    EXPECT_EQ(result.outcome, c.outcome) << c.contents;
    // For a refused file the port field is left unchecked; only the outcome and the log lines are
    // compared.
    if (c.outcome == Outcome::kPort) {
      EXPECT_EQ(result.port, c.port) << c.contents;
    }
    EXPECT_EQ(result.log_lines, c.lines) << c.contents;
  }
}

// PortOfLine is stricter than ReadPortFile: it accepts only plain decimal digits from 1 to 65535
// and returns 0 for everything else. That includes "0", a leading blank, a sign, a hex prefix, a
// trailing blank and an empty line.
TEST(PortFileTest, ACleanPortIsDecimalDigitsFrom1To65535) {
  const std::pair<const char*, int> cases[] = {
      {"8080", 8080}, {"1", 1},   {"65535", 65535}, {"0", 0},     {"65536", 0},
      {" 8080", 0},   {"+80", 0}, {"$50", 0},       {"8080 ", 0}, {"", 0},
  };
  // The first element of each pair is the input line and the second is the expected port.
  for (const auto& [line, port] : cases) EXPECT_EQ(PortOfLine(line), port) << line;
}

// A missing file logs two lines without "Procesando puerto" and names the folder, not the file.
TEST(PortFileTest, MissingFileNamesTheFolder) {
  fixture::ScratchFolder folder;
  PortFileResult result = ReadPortFile(folder.path().string());
  EXPECT_EQ(result.outcome, Outcome::kMissing);
  EXPECT_EQ(result.log_lines,
            (std::vector<std::string>{
                "Error al iniciar el servidor.",
                "El archivo puerto.txt no existe en el directorio: " + folder.path().string()}));
}

// What is not a file of a few bytes is never waited on nor read whole: a FIFO would hold the reader
// for ever, a link may point anywhere, and 200 MB made the service hold them and log them.
TEST(PortFileTest, AFifoALinkOrAHugeFileIsReadBoundedInTimeAndMemory) {
  // Each case prepares "puerto.txt" in its own way and states the outcome it expects.
  struct Case {
    const char* what;
    std::function<void(const fixture::ScratchFolder&)> arrange;
    Outcome outcome;
  };
  const Case cases[] = {
      {"a FIFO",
       [](const fixture::ScratchFolder& f) {
         // No writer ever opens this FIFO, so a blocking open or read of it would never return.
         ASSERT_EQ(mkfifo(f.PathOf("puerto.txt").c_str(), 0644), 0);
       },
       Outcome::kUnreadable},
      {"a link to a port file",
       [](const fixture::ScratchFolder& f) {
         f.Write("otro.txt", "8080\r\n");
         // The link points at a valid port file, yet the read must still refuse it, so the link is
         // not followed.
         std::filesystem::create_symlink(f.PathOf("otro.txt"), f.PathOf("puerto.txt"));
       },
       Outcome::kUnreadable},
      {"a folder",
       [](const fixture::ScratchFolder& f) {
         // A folder by the file's name is also unreadable rather than missing.
         std::filesystem::create_directory(f.PathOf("puerto.txt"));
       },
       Outcome::kUnreadable},
      {"200 MB",
       [](const fixture::ScratchFolder& f) {
         const int fd = open(f.PathOf("puerto.txt").c_str(), O_WRONLY | O_CREAT, 0644);
         // The sparse 200 MB file passes the regular-file checks and is refused as invalid for its
         // size.
         ASSERT_EQ(ftruncate(fd, 200L * 1024 * 1024), 0);  // zero bytes, without using the disk
         close(fd);
       },
       Outcome::kInvalid},
  };
  for (const Case& c : cases) {
    fixture::ScratchFolder folder;
    c.arrange(folder);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const PortFileResult result = ReadPortFile(folder.path().string());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.what;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // On Linux ru_maxrss is in kilobytes, so the peak resident size may grow by at most about 10
    // MB while the file is read.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 10 * 1024) << c.what << ": KB more at the peak";
    EXPECT_EQ(result.outcome, c.outcome) << c.what;
    std::size_t logged = 0;
    for (const std::string& line : result.log_lines) logged += line.size();
    // The log lines together stay under 1000 bytes whatever the file held.
    EXPECT_LT(logged, 1000u) << c.what;
    // All three unreadable kinds share the same three lines, which name the full path of the file.
    if (c.outcome == Outcome::kUnreadable) {
      EXPECT_EQ(result.log_lines,
                (std::vector<std::string>{
                    "Procesando puerto", "Error al leer el archivo: " + folder.PathOf("puerto.txt"),
                    "Verifique que el archivo exista o este disponible."}))
          << c.what;
    }
  }
}

TEST(PortFileTest, ABadValueIsShownCutShort) {
  fixture::ScratchFolder folder;
  // Forty x's plus CRLF: the shown value is cut to 32 bytes and "..." is added.
  folder.Write("puerto.txt", std::string(40, 'x') + "\r\n");
  EXPECT_EQ(ReadPortFile(folder.path().string()).log_lines,
            RefusedLines(std::string(32, 'x') + "..."));
  // The 31 x's plus the two bytes of "ñ" make 33 bytes. A 32-byte cut would split the "ñ", so only
  // the 31 x's are kept.
  folder.Write("puerto.txt", std::string(31, 'x') + "ñ\r\n");  // the cut falls inside the "ñ"
  EXPECT_EQ(ReadPortFile(folder.path().string()).log_lines,
            RefusedLines(std::string(31, 'x') + "..."));
  // The first line is a valid port, but the 5006 bytes exceed the 4096-byte bound. The file is
  // refused for its size, with the reason as the third log line.
  folder.Write("puerto.txt", "8080\r\n" + std::string(5000, '\n'));
  const PortFileResult large = ReadPortFile(folder.path().string());
  EXPECT_EQ(large.outcome, Outcome::kInvalid);
  EXPECT_EQ(large.log_lines[2],
            "El archivo puerto.txt mide más de 4096 bytes, y un puerto ocupa unos pocos. ");
}

// The file's bound and the shown value's bound, each at the limit and one past it.
TEST(PortFileTest, EachBoundHoldsAtItsLimitAndRefusesOnePast) {
  fixture::ScratchFolder folder;
  // Exactly kPortFileLimit bytes, and the leading blanks are allowed by the integer conversion, so
  // this reads as 8080.
  folder.Write("puerto.txt", std::string(kPortFileLimit - 4, ' ') + "8080");
  PortFileResult result = ReadPortFile(folder.path().string());
  EXPECT_EQ(result.outcome, Outcome::kPort);
  EXPECT_EQ(result.port, 8080);
  // One byte more than the limit is refused for its size, whatever the content.
  folder.Write("puerto.txt", std::string(kPortFileLimit - 3, ' ') + "8080");
  result = ReadPortFile(folder.path().string());
  EXPECT_EQ(result.outcome, Outcome::kInvalid);
  EXPECT_EQ(result.log_lines[2],
            "El archivo puerto.txt mide más de 4096 bytes, y un puerto ocupa unos pocos. ");
  // A value of exactly kShownValueLimit bytes is shown whole, with no "...".
  folder.Write("puerto.txt", std::string(kShownValueLimit, 'x'));
  EXPECT_EQ(ReadPortFile(folder.path().string()).log_lines,
            RefusedLines(std::string(kShownValueLimit, 'x')));
  folder.Write("puerto.txt", std::string(kShownValueLimit + 1, 'x'));
  EXPECT_EQ(ReadPortFile(folder.path().string()).log_lines,
            RefusedLines(std::string(kShownValueLimit, 'x') + "..."));
}

TEST(PortFileTest, ReadsThroughTheDescriptorOfAFolderHeldOpen) {
  fixture::ScratchFolder folder;
  folder.Write("puerto.txt", "9090\r\n");
  const int fd = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  // The folder is renamed so that its path no longer leads to the file; only the open descriptor
  // still reaches it.
  std::filesystem::rename(folder.path(), folder.path().string() + ".movida");
  // The second argument is a folder other than the scratch one, and the port still comes from the
  // file under the descriptor.
  const PortFileResult result = ReadPortFileAt(fd, "/opt/ServidorQorin");
  // The original name is restored before the checks so that the scratch folder is removed at its
  // own path.
  std::filesystem::rename(folder.path().string() + ".movida", folder.path());
  close(fd);
  EXPECT_EQ(result.outcome, Outcome::kPort);
  EXPECT_EQ(result.port, 9090);
}

}  // namespace
}  // namespace tarv::port_file
