/*
 * Exercises LogFileCleanup::Eliminar against real folders on disk, with RecordingMessageBoxes
 * answering its question and recording every message shown. In every test a confirmation comes
 * first. On yes, the matching files are deleted and a count is reported. On no, nothing else is
 * shown. Files are matched by name alone, so near-miss names survive, and so do directories whose
 * names look like logs.
 */
#include "configurator/log/log_file_cleanup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fixtures/testing/scratch_folder.h"
#include "platform/desktop/testing/recording_message_boxes.h"

namespace tarv::configurator {
namespace {

namespace fs = std::filesystem;
using desktop::MessageKind;
using desktop::RecordedMessage;
using desktop::RecordingMessageBoxes;

constexpr const char* kQuestion = "¿Está seguro que desea eliminar los archivos Log?";

// Writes one character so the file exists with content; the temporary stream closes at the end of
// the statement.
void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

// Lists only direct entries, files and folders alike, by name rather than path, so sets compare
// independently of the scratch location.
std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// What the service program's folder holds: the REST server's logs beside files that must stay.
const std::vector<std::string> kRestLogs = {
    "Log_Fecha_05_03_24_Hora_14_07.txt",
    "Log_metodo_M1Fecha_05_03_24_Hora_14_07_09_120.txt",
    "Log_metodo_M4Fecha_31_12_25_Hora_23_59_59_999.TXT",
};
// Near-misses that must survive: a different case, another extension, a prefix before "Log", and
// ordinary text files.
const std::vector<std::string> kKept = {
    "puerto.txt",
    "log_conexion.txt",
    "Conexion.ini",
    "notas.txt",
    "MiLog_Fecha.txt",
    "Log_Fecha_05_03_24.log",
    "LOG_FECHA_05_03_24_Hora_14_07.txt",
};

TEST(LogFileCleanupTest, DeletesOnlyTheRestServerLogsWhateverTheFolderIsCalled) {
  // A folder whose own path holds "Log" must lose nothing but the log files.
  for (const std::string subfolder : {"Api_Tarv", "Logistica/Api_Tarv", "Log"}) {
    // The same checks run three times, so the folder name labels any failure.
    SCOPED_TRACE(subfolder);
    fixture::ScratchFolder scratch;
    const fs::path folder = scratch.path() / subfolder;
    // A directory named like a log file is expected to survive, so the cleanup must leave
    // directories alone even when the name matches.
    fs::create_directories(folder / "Log_carpeta.txt");
    for (const std::string& name : kRestLogs) Touch(folder / name);
    for (const std::string& name : kKept) Touch(folder / name);

    RecordingMessageBoxes boxes;
    boxes.AnswerQuestionsWith(true);
    LogFileCleanup(boxes).Eliminar(folder.string());

    std::set<std::string> expected(kKept.begin(), kKept.end());
    expected.insert("Log_carpeta.txt");
    EXPECT_EQ(NamesIn(folder), expected);
    // kRestLogs holds three files, hence the count of 3.
    const std::vector<RecordedMessage> messages = {
        {MessageKind::kConfirmation, kQuestion},
        {MessageKind::kInformation, "Se eliminaron 3 archivos correctamente."},
    };
    EXPECT_EQ(boxes.messages(), messages);
  }
}

TEST(LogFileCleanupTest, AFolderWithoutTextFilesOrMissingSaysSoAndCountsNothing) {
  fixture::ScratchFolder scratch;
  const fs::path empty = scratch.path() / "Api_Tarv";
  // A directory named sub.txt and a .log file leave the folder with no text files, which is
  // treated the same as a folder that does not exist.
  fs::create_directories(empty / "sub.txt");
  Touch(empty / "Log_Fecha_05_03_24.log");
  const fs::path missing = scratch.path() / "no_existe";

  for (const fs::path& folder : {empty, missing}) {
    RecordingMessageBoxes boxes;
    boxes.AnswerQuestionsWith(true);
    LogFileCleanup(boxes).Eliminar(folder.string());
    // Even when nothing was found, the zero-count message still follows the notice; the path is
    // appended after a carriage return.
    const std::vector<RecordedMessage> messages = {
        {MessageKind::kConfirmation, kQuestion},
        {MessageKind::kInformation,
         "No existen archivos txt en la carpeta seleccionada.\rRuta: " + folder.string()},
        {MessageKind::kInformation, "Se eliminaron 0 archivos correctamente."},
    };
    EXPECT_EQ(boxes.messages(), messages);
  }
  EXPECT_EQ(NamesIn(empty), (std::set<std::string>{"sub.txt", "Log_Fecha_05_03_24.log"}));
}

TEST(LogFileCleanupTest, NoDeletesNothingAndShowsNothingMore) {
  fixture::ScratchFolder scratch;
  for (const std::string& name : kRestLogs) Touch(scratch.path() / name);

  RecordingMessageBoxes boxes;
  // Answering no must leave every log in place and end the exchange after the single question.
  boxes.AnswerQuestionsWith(false);
  LogFileCleanup(boxes).Eliminar(scratch.path().string());

  EXPECT_EQ(NamesIn(scratch.path()), std::set<std::string>(kRestLogs.begin(), kRestLogs.end()));
  const std::vector<RecordedMessage> messages = {{MessageKind::kConfirmation, kQuestion}};
  EXPECT_EQ(boxes.messages(), messages);
}

}  // namespace
}  // namespace tarv::configurator
