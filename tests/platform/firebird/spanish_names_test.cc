#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/firebird/attachment.h"
#include "platform/firebird/error.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "tests/platform/firebird/test_database.h"

namespace tarv::fb {
namespace {

namespace fs = std::filesystem;

// Names as administrators give them: letters with a tilde, an accent or a diaeresis, the ordinal
// sign and a non-breaking space (U+00A0).
constexpr const char* kDataFolder =
    "Compa\xC3\xB1\xC3\xAD"
    "a G\xC3\xBC\xC3\xA9mez \xC2\xBA\xC2\xA0"
    "datos";
constexpr const char* kCompanyFile =
    "PE\xC3\x91"
    "A \xC3\x81\xC3\x89\xC3\x8D\xC3\x93\xC3\x9A.fdb";
constexpr const char* kProgramFolder =
    "Servidor Qor\xC3\xADn \xC2\xBA\xC2\xA0\xC3\xB1"
    "and\xC3\xBA";

// Opens a database whose folder and file are named in Spanish.
class SpanishNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(database_.folder()) / kDataFolder;
    fs::create_directory(folder_);
    fs::permissions(folder_, fs::perms::all);  // the server may run under another account
  }

  std::string File() const { return (folder_ / kCompanyFile).string(); }

  // The file through the server on 127.0.0.1, as the administrator.
  ConnectionParams ServerParams() const {
    ConnectionParams params = database_.Params();
    params.database = "127.0.0.1:" + File();
    return params;
  }

  testing::TestDatabase database_;
  fs::path folder_;
};

// The connection character sets of the system's databases: company databases, the users database,
// and the one that passes text unchanged.
constexpr const char* kCharacterSets[] = {"ISO8859_1", "", "UTF8"};

TEST_F(SpanishNamesTest, EveryRouteAndCharacterSetMakesAndOpensTheFileAsNamed) {
  struct Route {
    const char* name;
    const char* prefix;
    Providers providers;
  };
  const Route routes[] = {
      {"server on 127.0.0.1", "127.0.0.1:", Providers::kClientDefault},
      {"local server", "", Providers::kLocalServerFirst},
      {"embedded engine", "", Providers::kEmbeddedOnly},
  };
  for (const Route& route : routes) {
    for (const char* charset : kCharacterSets) {
      SCOPED_TRACE(std::string(route.name) + ", lc_ctype \"" + charset + "\"");
      ConnectionParams params;
      params.database = route.prefix + File();
      params.user = route.providers == Providers::kEmbeddedOnly ? "SYSDBA" : testing::AdminUser();
      params.password = route.providers == Providers::kEmbeddedOnly ? "" : testing::AdminPassword();
      params.lc_ctype = charset;
      params.providers = route.providers;
      try {
        {
          Attachment maker;
          maker.Create(params);
        }
        EXPECT_TRUE(fs::exists(File()));
        Attachment attachment(params);
        attachment.Drop();
      } catch (const Error& error) {
        ADD_FAILURE() << error.what();
      }
      EXPECT_FALSE(fs::exists(File()));
      fs::remove(File());
    }
  }
}

TEST_F(SpanishNamesTest, AMissingFileIsNamedAsGiven) {
  try {
    Attachment attachment(ServerParams());
    FAIL() << "a missing file opened";
  } catch (const Error& error) {
    EXPECT_TRUE(error.IsIoFailure());
    EXPECT_EQ(std::string(error.what()),
              "I/O error during \"open\" operation for file \"" + File() +
                  "\"\n-Error while trying to open file\n-No such file or directory");
  }
}

// What a program run with `environment` (assignments for env(1)) printed, and how it ended.
struct ProgramRun {
  int exit_status = -1;
  std::string output;
};
ProgramRun RunIn(const fs::path& folder, const std::string& environment,
                 const std::string& command) {
  const std::string line = "cd '" + folder.string() + "' && env " + environment + " " + command;
  ProgramRun run;
  if (FILE* pipe = ::popen(line.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
    const int status = ::pclose(pipe);
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return run;
}

TEST_F(SpanishNamesTest, AProgramInASpanishFolderConnectsWhateverTheLocale) {
  Attachment().Create(ServerParams());  // made, then closed
  const fs::path program_folder = folder_ / kProgramFolder;
  fs::create_directory(program_folder);
  const fs::path probe = program_folder / "attach_probe";
  fs::copy_file(TARV_ATTACH_PROBE, probe);

  // The environment's locale: a UTF-8 one, and the C locale, whose character set is ASCII. The
  // files: one named in Spanish, one of plain letters, which only the program's folder and the
  // working directory make Spanish, and one named relative to the working directory. A connection
  // to "localhost" also tells the server its working directory. The server records the program's
  // path.
  const std::string databases[] = {
      File(),           "127.0.0.1:" + File(),           "localhost:" + File(),
      database_.path(), "127.0.0.1:" + database_.path(), std::string("../") + kCompanyFile};
  for (const char* locale : {"-u LC_ALL LANG=C.UTF-8", "LC_ALL=C", "-u LC_ALL LANG=C"}) {
    for (const std::string& database : databases) {
      SCOPED_TRACE(std::string(locale) + ", " + database);
      const ProgramRun run =
          RunIn(program_folder, locale, "'" + probe.string() + "' '" + database + "' ISO8859_1");
      EXPECT_EQ(run.exit_status, 0);
      EXPECT_EQ(run.output, probe.string() + "\n");
    }
  }
  Attachment(ServerParams()).Drop();
}

TEST_F(SpanishNamesTest, AProgramInAFolderNamedInAnotherEncodingConnectsUnnamed) {
  // A folder unpacked by a tool of the Windows code page: "Qorín" in Windows-1252 bytes, which are
  // no UTF-8. The server is told no path and no working directory rather than a misread one.
  const fs::path program_folder = fs::path(database_.folder()) / "Servidor Qor\xEDn";
  fs::create_directory(program_folder);
  const fs::path probe = program_folder / "attach_probe";
  fs::copy_file(TARV_ATTACH_PROBE, probe);
  for (const char* locale : {"-u LC_ALL LANG=C.UTF-8", "LC_ALL=C"}) {
    for (const std::string& database :
         {database_.path(), "127.0.0.1:" + database_.path(), "localhost:" + database_.path()}) {
      SCOPED_TRACE(std::string(locale) + ", " + database);
      const ProgramRun run =
          RunIn(program_folder, locale, "'" + probe.string() + "' '" + database + "' ISO8859_1");
      EXPECT_EQ(run.exit_status, 0);
      EXPECT_EQ(run.output, "\n");
    }
  }
}

}  // namespace
}  // namespace tarv::fb
