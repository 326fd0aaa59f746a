/*
 * Checks ReadPortFile against a puerto.txt written into a new scratch folder for each case. Each
 * case compares the outcome, the port when one is accepted, and the exact log lines. The cases
 * show that the last line gives the port, that CR, LF and CRLF all end a line, and that an
 * accepted port runs from 1 to 65535. A folder with no puerto.txt is tested on its own, because it
 * yields kMissing and different lines.
 */
#include "common/port_file.h"

#include <gtest/gtest.h>

#include "tests/restserver/host_test_support.h"

namespace tarv::rest {
namespace {

using Outcome = PortFileResult::Outcome;

// Lines expected when a value is refused. `value` is the text as it was read, so " 8080" keeps its
// blank. The trailing spaces inside the Spanish lines are part of the expected text.
std::vector<std::string> RefusedLines(const std::string& value) {
  return {"Procesando puerto",
          "Error al iniciar el servidor.",
          "El numero de puerto es incorrecto. ",
          "Valor actual: " + value,
          "Verifique su información en el archivo puerto.txt ",
          "Ejemplo de puerto: 8080 ",
          "Error al leer puerto."};
}

// One table row. `port` is compared only when `outcome` is kPort.
struct PortCase {
  const char* contents;
  Outcome outcome;
  int port;
  std::vector<std::string> lines;
};

TEST(PortFileTest, ReadsTheLastLineAndRefusesAnythingElse) {
  // "abc\n8080" is refused with "abc" even though its last line is a valid port. An empty file
  // logs only the first and last refusal lines, with no "Valor actual".
  const PortCase cases[] = {
      {"8080", Outcome::kPort, 8080, {"Procesando puerto", "Puerto a utilizar: 8080"}},
      {"8080\r\n", Outcome::kPort, 8080, {"Procesando puerto", "Puerto a utilizar: 8080"}},
      {"8080\n9090\n", Outcome::kPort, 9090, {"Procesando puerto", "Puerto a utilizar: 9090"}},
      {"8080\r9090", Outcome::kPort, 9090, {"Procesando puerto", "Puerto a utilizar: 9090"}},
      {"65535", Outcome::kPort, 65535, {"Procesando puerto", "Puerto a utilizar: 65535"}},
      {"8080\n\n", Outcome::kInvalid, 0, RefusedLines("")},
      {"abc", Outcome::kInvalid, 0, RefusedLines("abc")},
      {"70000", Outcome::kInvalid, 0, RefusedLines("70000")},
      {"0", Outcome::kInvalid, 0, RefusedLines("0")},
      {"-1", Outcome::kInvalid, 0, RefusedLines("-1")},
      {" 8080", Outcome::kInvalid, 0, RefusedLines(" 8080")},
      {"abc\n8080", Outcome::kInvalid, 0, RefusedLines("abc")},
      {"", Outcome::kInvalid, 0, {"Procesando puerto", "Error al leer puerto."}},
  };
  for (const PortCase& c : cases) {
    // A new folder for each case, so no puerto.txt from an earlier case is left behind.
    testing::ScratchFolder folder;
    folder.Write("puerto.txt", c.contents);
    PortFileResult result = ReadPortFile(folder.path().string());
    // Streaming the contents into the failure message shows which row failed.
    EXPECT_EQ(result.outcome, c.outcome) << c.contents;
    if (c.outcome == Outcome::kPort) {
      EXPECT_EQ(result.port, c.port) << c.contents;
    }
    EXPECT_EQ(result.log_lines, c.lines) << c.contents;
  }
}

// Unlike the refusals, this case logs no "Procesando puerto" line, and its message ends with the
// folder path passed in.
TEST(PortFileTest, MissingFileNamesTheFolder) {
  testing::ScratchFolder folder;
  PortFileResult result = ReadPortFile(folder.path().string());
  EXPECT_EQ(result.outcome, Outcome::kMissing);
  EXPECT_EQ(result.log_lines,
            (std::vector<std::string>{"Error al iniciar el servidor.",
                                      "El archivo puerto.txt no existe en el directorio: " +
                                          folder.path().string()}));
}

}  // namespace
}  // namespace tarv::rest
