#include "common/port_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fixtures/testing/scratch_folder.h"

namespace tarv::port_file {
namespace {

using Outcome = PortFileResult::Outcome;

std::vector<std::string> RefusedLines(const std::string& value) {
  return {"Procesando puerto",
          "Error al iniciar el servidor.",
          "El numero de puerto es incorrecto. ",
          "Valor actual: " + value,
          "Verifique su información en el archivo puerto.txt ",
          "Ejemplo de puerto: 8080 ",
          "Error al leer puerto."};
}

struct PortCase {
  const char* contents;
  Outcome outcome;
  int port;
  std::vector<std::string> lines;
};

std::vector<std::string> ReadLines(const std::string& value) {
  return {"Procesando puerto", "Puerto a utilizar: " + value};
}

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
      // The integer conversion's own forms: blanks before, a sign, hexadecimal after "$", "x" or "0x".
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
  for (const PortCase& c : cases) {
    fixture::ScratchFolder folder;
    folder.Write("puerto.txt", c.contents);
    PortFileResult result = ReadPortFile(folder.path().string());
    EXPECT_EQ(result.outcome, c.outcome) << c.contents;
    if (c.outcome == Outcome::kPort) {
      EXPECT_EQ(result.port, c.port) << c.contents;
    }
    EXPECT_EQ(result.log_lines, c.lines) << c.contents;
  }
}

TEST(PortFileTest, ACleanPortIsDecimalDigitsFrom1To65535) {
  const std::pair<const char*, int> cases[] = {
      {"8080", 8080}, {"1", 1},    {"65535", 65535}, {"0", 0},     {"65536", 0},
      {" 8080", 0},   {"+80", 0},  {"$50", 0},       {"8080 ", 0}, {"", 0},
  };
  for (const auto& [line, port] : cases) EXPECT_EQ(PortOfLine(line), port) << line;
}

TEST(PortFileTest, MissingFileNamesTheFolder) {
  fixture::ScratchFolder folder;
  PortFileResult result = ReadPortFile(folder.path().string());
  EXPECT_EQ(result.outcome, Outcome::kMissing);
  EXPECT_EQ(result.log_lines,
            (std::vector<std::string>{"Error al iniciar el servidor.",
                                      "El archivo puerto.txt no existe en el directorio: " +
                                          folder.path().string()}));
}

}  // namespace
}  // namespace tarv::port_file
