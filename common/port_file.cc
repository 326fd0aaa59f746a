#include "common/port_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tarv::rest {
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
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lines.push_back(std::move(line));
    line.clear();
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

int PortOfLine(const std::string& line) {
  if (line.empty() || line.size() > 5) return 0;
  int port = 0;
  for (char c : line) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + (c - '0');
  }
  return port <= kHighestPort ? port : 0;
}

PortFileResult ReadPortFile(const std::string& folder) {
  PortFileResult result;
  std::string path = folder + "/puerto.txt";
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored)) {
    result.outcome = PortFileResult::Outcome::kMissing;
    result.log_lines = {"Error al iniciar el servidor.",
                        "El archivo puerto.txt no existe en el directorio: " + folder};
    return result;
  }
  result.log_lines.push_back("Procesando puerto");
  std::ifstream file(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file.is_open() || file.bad()) {
    result.outcome = PortFileResult::Outcome::kUnreadable;
    result.log_lines.push_back("Error al leer el archivo: " + path);
    result.log_lines.push_back("Verifique que el archivo exista o este disponible.");
    return result;
  }

  std::vector<std::string> lines = SplitLines(text);
  for (const std::string& line : lines) {
    result.port = PortOfLine(line);
    if (result.port == 0) {
      result.outcome = PortFileResult::Outcome::kInvalid;
      result.log_lines.insert(result.log_lines.end(),
                              {"Error al iniciar el servidor.", "El numero de puerto es incorrecto. ",
                               "Valor actual: " + line,
                               "Verifique su información en el archivo puerto.txt ",
                               "Ejemplo de puerto: 8080 ", "Error al leer puerto."});
      return result;
    }
  }
  if (lines.empty()) {
    result.outcome = PortFileResult::Outcome::kInvalid;
    result.log_lines.push_back("Error al leer puerto.");
    return result;
  }
  result.outcome = PortFileResult::Outcome::kPort;
  result.log_lines.push_back("Puerto a utilizar: " + lines.back());
  return result;
}

}  // namespace tarv::rest
