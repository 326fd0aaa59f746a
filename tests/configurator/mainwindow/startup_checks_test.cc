/*
 * Drives the start-up checks against a scratch company database that holds only the ERP, and
 * checks the outcome returned, the message boxes recorded and the product schema version left in
 * the database. Each run builds a StartupChecks over the company's sysdba connection, the
 * recording boxes and a schema plan, so a test can swap in a plan with a broken step. The ERP's
 * version is read twice: the first read must reach 1205 and the second at least 1169, and a second
 * read that fails leaves the window open without a page. A failed step keeps the steps before it,
 * so a later run resumes from there.
 */
#include "configurator/mainwindow/startup_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "configurator/schema/schema_installer.h"
#include "platform/desktop/testing/recording_message_boxes.h"
#include "tests/configurator/schema/schema_test_company.h"

namespace tarv::configurator {
namespace {

using desktop::MessageKind;
using desktop::RecordedMessage;
using desktop::RecordingMessageBoxes;
using schema::testing::SchemaTestCompany;

// Text of the box shown when the ERP's version is below the oldest one accepted; the trailing
// space is part of the expected text.
constexpr const char* kTooOld =
    "La aplicación no es compatible con la versión de Microsip. Actualice su Sistema Microsip a la Versión 2023 "
    "o superior. ";
// Second box after a failed schema step, shown after the box that names the step.
constexpr const char* kMetadataError =
    "Se ha producido un error de metadatos. Consulte a su Distribuidor Microsip. ";

// The product schema's version, or nullopt when it is not installed at all.
std::optional<std::int64_t> SchemaVersion(SchemaTestCompany& company) {
  // A missing version table means the schema was never installed, which the tests tell apart from
  // any installed version.
  if (company.QueryInt(
          "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'QXTARV_VERSION_DB'") ==
      0) {
    return std::nullopt;
  }
  // Each step that succeeds adds its number, so the highest row is the last step applied; after
  // step 1012 fails this gives 1011.
  return company.QueryInt("SELECT MAX(VERSION) FROM QXTARV_VERSION_DB");
}

// Replaces the ERP's version table by a view whose first read in a session gives 1205 and whose
// second read gives `second` (a number, or NULL for an error): the two start-up reads then see
// different things.
void VersionTableThatChangesAfterTheFirstRead(SchemaTestCompany& company,
                                              const std::string& second) {
  // The exception lets a NULL second read fail with a readable message, which the failing-read
  // test looks for in the box text.
  company.Execute(
      "CREATE EXCEPTION QXTEST_VERSIONES_ILEGIBLES 'La tabla de versiones no se puede leer'");
  // `second` is pasted into the procedure as SQL text, so "1169" becomes a literal and "NULL"
  // makes every read after the first raise the exception. The counter lives in the USER_SESSION
  // context, so reads are counted per connection: 0 * RDB$SET_CONTEXT stores the new count while
  // leaving LECTURA unchanged, giving 1 on the first call and 2, 3 and so on afterwards.
  company.Execute(
      "CREATE PROCEDURE QXTEST_VERSIONES RETURNS (VERSION_DB INTEGER) AS\n"
      "DECLARE LECTURA INTEGER;\n"
      "DECLARE SEGUNDA INTEGER;\n"
      "BEGIN\n"
      "  LECTURA = COALESCE(CAST(RDB$GET_CONTEXT('USER_SESSION', 'QXTEST_LECTURA') AS INTEGER), 0) + 1;\n"
      "  LECTURA = LECTURA + 0 * RDB$SET_CONTEXT('USER_SESSION', 'QXTEST_LECTURA', LECTURA);\n"
      "  SEGUNDA = " +
      second +
      ";\n"
      "  IF (LECTURA = 1) THEN VERSION_DB = 1205;\n"
      "  ELSE IF (SEGUNDA IS NULL) THEN EXCEPTION QXTEST_VERSIONES_ILEGIBLES;\n"
      "  ELSE VERSION_DB = SEGUNDA;\n"
      "  SUSPEND;\n"
      "END");
  // The view keeps the table's name and column, so the start-up checks read it with the same query
  // as before.
  company.Execute("DROP TABLE VERSIONES_DB");
  company.Execute(
      "CREATE VIEW VERSIONES_DB (VERSION_DB) AS SELECT VERSION_DB FROM QXTEST_VERSIONES");
}

class StartupChecksTest : public ::testing::Test {
 protected:
  // The default plan is the full product schema; a test passes an edited copy to make one step
  // fail.
  StartupOutcome Run(const schema::SchemaPlan& plan = schema::ProductSchema()) {
    return StartupChecks(company_.sysdba(), boxes_, plan).Run();
  }

  SchemaTestCompany company_;  // the ERP alone: the product schema is not installed
  RecordingMessageBoxes boxes_;
};

TEST_F(StartupChecksTest, AnErpAtTheOldestVersionGetsTheWholeSchemaAndTheLogPage) {
  EXPECT_EQ(Run(), StartupOutcome::kShowLogPage);
  EXPECT_TRUE(boxes_.messages().empty());
  EXPECT_EQ(SchemaVersion(company_), schema::kCurrentSchemaVersion);
}

TEST_F(StartupChecksTest, AnOlderErpEndsTheProgramWithNothingInstalled) {
  // Leaves 1204 as the highest version, one below the oldest accepted, 1205.
  company_.Execute("DELETE FROM VERSIONES_DB WHERE VERSION_DB >= 1205");
  company_.Execute("INSERT INTO VERSIONES_DB (VERSION_DB) VALUES (1204)");

  EXPECT_EQ(Run(), StartupOutcome::kEndProgram);
  const std::vector<RecordedMessage> messages = {{MessageKind::kInformation, kTooOld}};
  EXPECT_EQ(boxes_.messages(), messages);
  EXPECT_EQ(SchemaVersion(company_), std::nullopt);
}

TEST_F(StartupChecksTest, AnUnreadableErpVersionEndsTheProgram) {
  // With no version table the first read fails, which gives a shorter message than a version that
  // is too old.
  company_.Execute("DROP TABLE VERSIONES_DB");

  EXPECT_EQ(Run(), StartupOutcome::kEndProgram);
  const std::vector<RecordedMessage> messages = {
      {MessageKind::kInformation, "La aplicación no es compatible con la versión de Microsip."}};
  EXPECT_EQ(boxes_.messages(), messages);
  EXPECT_EQ(SchemaVersion(company_), std::nullopt);
}

TEST_F(StartupChecksTest, AFailingStepShowsBothMessagesEndsTheProgramAndTheNextStartResumes) {
  // A copy of the product plan, so only this test sees the broken step.
  schema::SchemaPlan failing = schema::ProductSchema();
  for (schema::SchemaStep& step : failing.steps) {
    if (step.number != 1012) continue;
    // The insert targets a table that no step creates, so step 1012 fails after the steps up to
    // 1011 have been applied.
    step.script = "INSERT INTO QXTARV_TABLA_INEXISTENTE (X) VALUES (1);";
  }

  EXPECT_EQ(Run(failing), StartupOutcome::kEndProgram);
  const std::vector<RecordedMessage> messages = {
      {MessageKind::kError,
       "Error al actualizar al Paso 1012. Verifique que no haya usuarios conectados y vuelva a intentarlo."},
      {MessageKind::kError, kMetadataError},
  };
  EXPECT_EQ(boxes_.messages(), messages);
  // Steps before the failing one stay installed.
  EXPECT_EQ(SchemaVersion(company_), 1011);

  // Clearing the boxes lets the second run be judged on its own messages, while the database keeps
  // its state from the first run.
  boxes_.Clear();
  EXPECT_EQ(Run(), StartupOutcome::kShowLogPage);
  EXPECT_TRUE(boxes_.messages().empty());
  EXPECT_EQ(SchemaVersion(company_), schema::kCurrentSchemaVersion);
  // The resumed run records one row for each of steps 1012 to 1016.
  EXPECT_EQ(company_.QueryInt(
                "SELECT COUNT(*) FROM QXTARV_VERSION_DB WHERE VERSION BETWEEN 1012 AND 1016"),
            5);
}

// The second read of the ERP's version decides whether the schema may be installed.
TEST_F(StartupChecksTest, TheSecondVersionReadDecidesOnTheInstaller) {
  // Each case uses its own company and boxes, because the view counts reads per session and the
  // fixture's company still has its plain version table.
  const struct {
    std::string second_read;
    StartupOutcome outcome;
    std::vector<RecordedMessage> messages;
    std::optional<std::int64_t> schema_version;
  } cases[] = {
      {"1169", StartupOutcome::kShowLogPage, {}, schema::kCurrentSchemaVersion},
      {"1168",
       StartupOutcome::kEndProgram,
       {{MessageKind::kInformation,
         "La versión Microsip debe ser la primera 2021 o superiores.\nLa aplicación se cerrará.\n"
         "Actualice su versión Microsip."}},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second_read);
    SchemaTestCompany company;
    VersionTableThatChangesAfterTheFirstRead(company, c.second_read);
    RecordingMessageBoxes boxes;
    // Built without a plan, so the default product schema plan is used.
    EXPECT_EQ(StartupChecks(company.sysdba(), boxes).Run(), c.outcome);
    EXPECT_EQ(boxes.messages(), c.messages);
    EXPECT_EQ(SchemaVersion(company), c.schema_version);
  }
}

TEST_F(StartupChecksTest, AFailingSecondVersionReadKeepsTheWindowWithTheError) {
  VersionTableThatChangesAfterTheFirstRead(company_, "NULL");

  // Unlike the other failures, this one neither ends the program nor shows the log page.
  EXPECT_EQ(Run(), StartupOutcome::kStayWithoutPage);
  ASSERT_EQ(boxes_.messages().size(), 1u);
  const RecordedMessage& message = boxes_.messages()[0];
  EXPECT_EQ(message.kind, MessageKind::kInformation);
  // Only the start of the text and the database's message are fixed; whatever the checks put
  // between them is not compared.
  EXPECT_TRUE(message.text.starts_with("Error al verificar versión.\r")) << message.text;
  EXPECT_NE(message.text.find("La tabla de versiones no se puede leer"), std::string::npos)
      << message.text;
  EXPECT_EQ(SchemaVersion(company_), std::nullopt);
}

}  // namespace
}  // namespace tarv::configurator
