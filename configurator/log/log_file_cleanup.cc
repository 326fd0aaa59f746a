#include "configurator/log/log_file_cleanup.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/desktop/message_boxes.h"
#include "platform/firebird/ascii_case.h"

namespace tarv::configurator {
namespace {

namespace fs = std::filesystem;

// The REST server names each of its log files "Log_" + what it holds.
constexpr std::string_view kLogFilePrefix = "Log_";

// Extensions compare as a Windows "*.txt" pattern does, without regard to case.
bool IsTextFileName(const fs::path& name) {
  return fb::EqualsIgnoringCase(name.extension().string(), ".txt");
}

// The regular ".txt" files directly in `folder`; none when it cannot be read.
std::vector<fs::path> TextFilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code kind_error;
    if (it->is_regular_file(kind_error) && IsTextFileName(it->path().filename()))
      files.push_back(it->path());
  }
  return files;
}

}  // namespace

LogFileCleanup::LogFileCleanup(desktop::MessageBoxes& boxes) : boxes_(boxes) {}

void LogFileCleanup::Eliminar(std::string_view folder) {
  if (!boxes_.Confirm("¿Está seguro que desea eliminar los archivos Log?")) return;
  const int deleted = EliminaLog(folder);
  boxes_.Information("Se eliminaron " + std::to_string(deleted) + " archivos correctamente.");
}

int LogFileCleanup::EliminaLog(std::string_view folder) {
  const std::vector<fs::path> files = TextFilesIn(fs::path(folder));
  if (files.empty()) {
    boxes_.Information("No existen archivos txt en la carpeta seleccionada.\rRuta: " +
                       std::string(folder));
    return 0;
  }
  int deleted = 0;
  for (const fs::path& file : files) {
    if (!file.filename().string().starts_with(kLogFilePrefix)) continue;
    std::error_code error;
    if (fs::remove(file, error)) ++deleted;
  }
  return deleted;
}

}  // namespace tarv::configurator
