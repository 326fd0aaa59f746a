/*
 * Runs SchemaInstaller::VerificaTabla against test companies in different starting states and
 * checks what it records and creates. Installed steps are read back from QXTARV_VERSION_DB, and
 * created objects from Firebird's RDB$ catalogue tables. To prove a step is skipped, the plan
 * replaces that step's work with a statement that always fails, so a successful result means the
 * step never ran. Failures are checked through FailedStepOf, the missing-table flag and the
 * message text. Each test builds its own SchemaTestCompany.
 */
#include "configurator/schema/schema_installer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "configurator/schema/product_schema.h"
#include "tests/configurator/schema/schema_test_company.h"

namespace tarv::schema {
namespace {

using testing::SchemaTestCompany;

// A statement that fails as soon as it runs, whatever the state of the database.
constexpr const char* kFailingStatement = "INSERT INTO QXTARV_TABLA_INEXISTENTE (X) VALUES (1)";

// The product plan with the steps up to `last` made to fail if they ever ran.
SchemaPlan PlanWithFailingStepsUpTo(int last) {
  // Starts from the full product plan. The version table statements are replaced too, so a run
  // that tried to create the version table again would also fail.
  SchemaPlan plan = ProductSchema();
  plan.version_table_statements = {kFailingStatement};
  for (SchemaStep& step : plan.steps) {
    // Steps above last keep their real work, so PlanWithFailingStepsUpTo(1009) leaves steps 1010
    // to 1016 able to run.
    if (step.number > last) continue;
    step.statements = {kFailingStatement};
    // A step can carry a script besides its statements, as step 1012 does in the failure test.
    // Clearing it leaves the failing statement as the step's only work.
    step.script.clear();
  }
  return plan;
}

// Collects one entry per recorded row, so a step recorded twice appears twice and fails a
// comparison with StepsFrom. Versions outside 1000 to kCurrentSchemaVersion, such as 2000, are
// never read.
std::vector<int> RecordedVersions(SchemaTestCompany& company) {
  std::vector<int> versions;
  for (int step = 1000; step <= kCurrentSchemaVersion; ++step) {
    auto count = company.QueryInt("SELECT COUNT(*) FROM QXTARV_VERSION_DB WHERE VERSION = " +
                                  std::to_string(step));
    for (std::int64_t i = 0; i < count.value_or(0); ++i) versions.push_back(step);
  }
  return versions;
}

// Inclusive at both ends: StepsFrom(1000, 1016) has 17 numbers, matching the 17 version rows the
// tests count.
std::vector<int> StepsFrom(int first, int last) {
  std::vector<int> steps;
  for (int step = first; step <= last; ++step) steps.push_back(step);
  return steps;
}

std::string Quoted(const std::string& name) { return "'" + name + "'"; }

// A query that returns no value counts as absent.
bool Exists(SchemaTestCompany& company, const std::string& sql) {
  return company.QueryInt(sql).value_or(0) > 0;
}

TEST(SchemaInstallerTest, EmptyCompanyEndsAtTheLastVersionWithEveryObject) {
  SchemaTestCompany company;
  const Status result = SchemaInstaller(company.sysdba()).VerificaTabla();
  ASSERT_TRUE(result.ok()) << result.message();
  // A successful run reports failed step 0.
  EXPECT_EQ(FailedStepOf(result), 0);

  EXPECT_EQ(RecordedVersions(company), StepsFrom(1000, 1016));
  EXPECT_EQ(company.QueryInt("SELECT COUNT(*) FROM QXTARV_VERSION_DB"), 17);

  struct Constraint {
    std::string name, table, type;
  };
  const std::vector<Constraint> constraints = {
      {"PK_QXTARV_VERSION_DB", "QXTARV_VERSION_DB", "PRIMARY KEY"},
      {"PK_QXTARV_CONFIG", "QXTARV_CONFIG", "PRIMARY KEY"},
      {"PK_QXTARV_LOGS", "QXTARV_LOGS", "PRIMARY KEY"},
      {"PK_QXTARV_PEDIDOS", "QXTARV_PEDIDOS", "PRIMARY KEY"},
      {"QXTARV_GTT_EVENTOS_PK", "QXTARV_GTT_EVENTOS", "PRIMARY KEY"},
      {"QXTARV_GTT_EVENTO_TIPO_CHK", "QXTARV_GTT_EVENTOS", "CHECK"},
      {"PK_QXTARV_ULT_REG", "QXTARV_ULT_REG", "PRIMARY KEY"},
      {"PK_QXTARV_TIPOS_CLIENTES", "QXTARV_TIPOS_CLIENTES", "PRIMARY KEY"},
      {"PK_QXTARV_DOCTOS_CM", "QXTARV_DOCTOS_CM", "PRIMARY KEY"},
  };
  // Name, table and constraint type must all match, so a constraint on the wrong table fails.
  for (const Constraint& c : constraints) {
    EXPECT_TRUE(Exists(
        company, "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = " +
                     Quoted(c.name) + " AND RDB$RELATION_NAME = " + Quoted(c.table) +
                     " AND RDB$CONSTRAINT_TYPE = " + Quoted(c.type)))
        << c.name;
  }

  struct Index {
    std::string name, table, columns;
    int unique;
  };
  const std::vector<Index> indices = {
      {"QXTARV_GTT_EVENTOS_AK1", "QXTARV_GTT_EVENTOS", "NOM_TABLA,PROCESO_ID,ELEMENTO_ID", 1},
      {"QXTARV_TIPOS_CLIENTES_IDX1", "QXTARV_TIPOS_CLIENTES", "TIPO_CLIENTE_ID", 1},
      {"QXTARV_PEDIDOS_IDX1", "QXTARV_PEDIDOS", "ORDEN_COMPRA", 0},
  };
  for (const Index& index : indices) {
    // RDB$UNIQUE_FLAG can be NULL; COALESCE turns that into the 0 expected for a non-unique index.
    EXPECT_EQ(company.QueryInt(
                  "SELECT COALESCE(RDB$UNIQUE_FLAG, 0) FROM RDB$INDICES WHERE RDB$INDEX_NAME = " +
                  Quoted(index.name) + " AND RDB$RELATION_NAME = " + Quoted(index.table)),
              index.unique)
        << index.name;
    // Catalogue names are padded, hence TRIM. The ordered subquery makes LIST join the columns in
    // key order, for example "NOM_TABLA,PROCESO_ID,ELEMENTO_ID".
    EXPECT_EQ(
        company.QueryText("SELECT LIST(TRIM(RDB$FIELD_NAME), ',') FROM "
                          "(SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = " +
                          Quoted(index.name) + " ORDER BY RDB$FIELD_POSITION)"),
        index.columns)
        << index.name;
  }

  // Trigger types as the catalogue encodes them.
  constexpr int kBeforeInsert = 1, kAfterInsert = 2, kAfterInsertOrUpdate = 18,
                kAfterUpdateOrDelete = 28;
  struct Trigger {
    std::string name, table;
    int type;
  };
  const std::vector<Trigger> triggers = {
      {"QXTARV_CONFIG_BI", "QXTARV_CONFIG", kBeforeInsert},
      {"QXTARV_LOGS_BEFINS", "QXTARV_LOGS", kBeforeInsert},
      {"QXTARV_GTT_EVENTOS_BEFINS", "QXTARV_GTT_EVENTOS", kBeforeInsert},
      {"QXTARV_ARTICULOS_AFTER", "ARTICULOS", kAfterInsertOrUpdate},
      {"QXTARV_CLIENTES_AFTER", "CLIENTES", kAfterInsertOrUpdate},
      {"QXTARV_DOCTOS_VE_AFTER", "DOCTOS_VE", kAfterUpdateOrDelete},
      {"QXTARV_DOCTOS_PV_AFTER", "DOCTOS_PV", kAfterInsert},
      {"QXTARV_PRECIOS_ARTICULOS_AFTER", "PRECIOS_ARTICULOS", kAfterInsertOrUpdate},
      {"QXTARV_SALDOS_IN_AFTER", "SALDOS_IN", kAfterInsertOrUpdate},
      {"QXTARV_REG_COMPRAS", "DOCTOS_CM", kAfterInsert},
      {"QXTARV_DOCTOS_COT_AFTER", "DOCTOS_VE", kAfterInsert},
  };
  // Also requires each trigger to sit at position 0 and be active.
  for (const Trigger& trigger : triggers) {
    EXPECT_EQ(company.QueryInt(
                  "SELECT RDB$TRIGGER_TYPE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = " +
                  Quoted(trigger.name) + " AND RDB$RELATION_NAME = " + Quoted(trigger.table) +
                  " AND RDB$TRIGGER_SEQUENCE = 0 AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0"),
              trigger.type)
        << trigger.name;
  }
  // The total must equal the 11 listed triggers, so any extra trigger whose name starts with
  // QXTARV fails the test.
  EXPECT_EQ(company.QueryInt(
                "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING WITH 'QXTARV'"),
            static_cast<std::int64_t>(triggers.size()));

  EXPECT_TRUE(Exists(
      company,
      "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'ID_QXTARV_GTT_EVENTOS'"));

  // Rights of the ERP users' role: ALL on the tables, EXECUTE on the procedures, USAGE on the
  // sequence.
  constexpr int kRoleUserType = 13;
  struct Grant {
    std::string object, privileges;
  };
  const std::vector<Grant> grants = {
      {"QXTARV_VERSION_DB", "DIRSU"},     {"QXTARV_CONFIG", "DIRSU"},
      {"QXTARV_LOGS", "DIRSU"},           {"QXTARV_PEDIDOS", "DIRSU"},
      {"QXTARV_GTT_EVENTOS", "DIRSU"},    {"QXTARV_ULT_REG", "DIRSU"},
      {"QXTARV_TIPOS_CLIENTES", "DIRSU"}, {"QXTARV_DOCTOS_CM", "DIRSU"},
      {"QXTARV_INSERTA_EVENTO", "X"},     {"QXTARV_GET_DSCTO_ART", "X"},
      {"ID_QXTARV_GTT_EVENTOS", "G"},
  };
  // The role's privilege letters are joined in sorted order with no separator, so D, I, R, S and U
  // give "DIRSU". kRoleUserType limits the rows to grants made to the role.
  for (const Grant& grant : grants) {
    EXPECT_EQ(company.QueryText(
                  "SELECT LIST(TRIM(RDB$PRIVILEGE), '') FROM (SELECT RDB$PRIVILEGE FROM "
                  "RDB$USER_PRIVILEGES WHERE RDB$USER = 'USUARIO_MICROSIP' AND RDB$USER_TYPE = " +
                  std::to_string(kRoleUserType) +
                  " AND RDB$RELATION_NAME = " + Quoted(grant.object) + " ORDER BY RDB$PRIVILEGE)"),
              grant.privileges)
        << grant.object;
  }
}

// Installs steps 1000 to 1009 with the plan that stops there, then runs the full plan with those
// steps made to fail. Success shows the installer starts after the last recorded version and does
// not recreate the version table.
TEST(SchemaInstallerTest, CompanyAt1009RunsOnlyTheLaterSteps) {
  SchemaTestCompany company;
  ASSERT_TRUE(
      SchemaInstaller(company.sysdba(), testing::ProductSchemaUpTo(1009)).VerificaTabla().ok());
  ASSERT_EQ(RecordedVersions(company), StepsFrom(1000, 1009));

  // Steps up to 1009 would fail if they ran again.
  const SchemaPlan plan = PlanWithFailingStepsUpTo(1009);
  const Status result = SchemaInstaller(company.sysdba(), plan).VerificaTabla();
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(RecordedVersions(company), StepsFrom(1000, 1016));
  // The failure test shows this table is absent until step 1012 completes, so its presence here
  // proves the later steps ran.
  EXPECT_TRUE(Exists(
      company, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'QXTARV_DOCTOS_CM'"));
}

TEST(SchemaInstallerTest, CompanyAtTheLastVersionIsLeftUnchanged) {
  SchemaTestCompany company;
  ASSERT_TRUE(SchemaInstaller(company.sysdba()).VerificaTabla().ok());
  const auto last_row_id = company.QueryInt("SELECT MAX(VERSION_ID) FROM QXTARV_VERSION_DB");

  // Every step fails if it runs, so an ok result means none ran.
  const SchemaPlan plan = PlanWithFailingStepsUpTo(kCurrentSchemaVersion);
  Status result = SchemaInstaller(company.sysdba(), plan).VerificaTabla();
  EXPECT_TRUE(result.ok()) << result.message();

  // A second run with the real plan must add no row: the count stays 17 and the highest VERSION_ID
  // equals the one read before.
  result = SchemaInstaller(company.sysdba()).VerificaTabla();
  EXPECT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(company.QueryInt("SELECT COUNT(*) FROM QXTARV_VERSION_DB"), 17);
  EXPECT_EQ(company.QueryInt("SELECT MAX(VERSION_ID) FROM QXTARV_VERSION_DB"), last_row_id);
}

// The template company already records 1000 to 1016, so the plan with every step made to fail must
// succeed without running anything.
TEST(SchemaInstallerTest, CompanyFromTheSchemaTemplateIsAtTheLastVersion) {
  SchemaTestCompany company(SchemaTestCompany::Start::kCurrentSchema);
  EXPECT_EQ(RecordedVersions(company), StepsFrom(1000, 1016));
  const Status result =
      SchemaInstaller(company.sysdba(), PlanWithFailingStepsUpTo(1016)).VerificaTabla();
  EXPECT_TRUE(result.ok()) << result.message();
}

TEST(SchemaInstallerTest, VersionThatIsNoStepNumberSkipsEveryStep) {
  SchemaTestCompany company;
  // A plan with no steps that still leaves QXTARV_VERSION_DB in place, since the insert below
  // records version 2000 in it.
  testing::InstallSchema(company, testing::ProductSchemaUpTo(0));
  company.Execute("INSERT INTO QXTARV_VERSION_DB (VERSION_ID, VERSION) VALUES (1, 2000)");

  // 2000 matches no step number. The run still succeeds, adds no row and creates no table, not
  // even QXTARV_CONFIG.
  const Status result = SchemaInstaller(company.sysdba()).VerificaTabla();
  EXPECT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(company.QueryInt("SELECT COUNT(*) FROM QXTARV_VERSION_DB"), 1);
  EXPECT_FALSE(Exists(
      company, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'QXTARV_CONFIG'"));
}

TEST(SchemaInstallerTest, FailedStepIsRolledBackReportedAndResumedOnTheNextRun) {
  SchemaTestCompany company;
  SchemaPlan plan = ProductSchema();
  // Appends the failing statement at the end of step 1012's script, after the statements that
  // create its own objects.
  for (SchemaStep& step : plan.steps) {
    // The step's own objects are created first and must vanish with the failure.
    if (step.number == 1012) step.script += "\n" + std::string(kFailingStatement) + ";\n";
  }

  // The run stops at step 1012 and reports that step. The missing-table flag and the table name in
  // the message come from the failing insert.
  Status result = SchemaInstaller(company.sysdba(), plan).VerificaTabla();
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(FailedStepOf(result), 1012);
  EXPECT_TRUE(result.IsMissingTable()) << result.message();
  EXPECT_NE(result.message().find("QXTARV_TABLA_INEXISTENTE"), std::string::npos)
      << result.message();
  // Steps 1000 to 1011 stay recorded; step 1012's version row and its table are rolled back with
  // the failure.
  EXPECT_EQ(RecordedVersions(company), StepsFrom(1000, 1011));
  EXPECT_FALSE(Exists(
      company, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'QXTARV_DOCTOS_CM'"));

  // A run with the real plan starts again at 1012 and completes through 1016.
  result = SchemaInstaller(company.sysdba()).VerificaTabla();
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(RecordedVersions(company), StepsFrom(1000, 1016));
}

TEST(SchemaInstallerTest, FailureToCreateTheVersionTableIsStepOne) {
  SchemaTestCompany company;
  SchemaPlan plan = ProductSchema();
  // Appended after the real statements, so the version table is created first and must still be
  // absent after the failure.
  plan.version_table_statements.push_back(kFailingStatement);

  const Status result = SchemaInstaller(company.sysdba(), plan).VerificaTabla();
  EXPECT_FALSE(result.ok());
  // A failure while creating the version table is reported as step 1, which is apart from the
  // numbers 1000 to 1016 that real steps use.
  EXPECT_EQ(FailedStepOf(result), 1);
  EXPECT_TRUE(result.IsMissingTable()) << result.message();
  EXPECT_FALSE(Exists(
      company, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'QXTARV_VERSION_DB'"));
}

}  // namespace
}  // namespace tarv::schema
