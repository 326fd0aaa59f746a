/*
 * Tests the general parameters page, ParamGenerales, over a test company. Each test inserts
 * settings rows or listed customer types, shows the page and changes its fields. It then calls
 * Guardar or another action and checks the recorded messages and what was committed. FormShow
 * loads the fields from the rows and the series from the ERP. Guardar checks the required items,
 * writes the rows and listed types in the page's transaction, commits only when everything passes,
 * and then loads again. Closing rolls back whatever is pending. NoPlatform takes the place of the
 * HTTPS client, so any post fails the test.
 */
#include "configurator/settings/param_generales.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/testing/recording_message_boxes.h"
#include "tests/configurator/settings/settings_company.h"

namespace tarv::settings {
namespace {

using desktop::MessageKind;
using desktop::RecordedMessage;

// Stands in for the platform in tests that send nothing; a post fails the test.
class NoPlatform : public https::HttpsClient {
 public:
  https::PostOutcome Post(const std::string& url, const std::string&) override {
    // Records a failure, then still returns a failed outcome, so the page goes on as after a
    // transport error.
    ADD_FAILURE() << "unexpected post to " << url;
    return https::PostOutcome::Failure(https::TransportError::kOther, "no platform in this test");
  }
};

// The series the fixture's ERP offers, in the page's order. fields().serie indexes this list, so 3
// is "AB" and 6 is "Sin serie". Both empty entries are series '', since deleting SERIE = '' makes
// "A" the first.
const std::vector<std::string> kOrderSeries = {"", "", "A", "AB", "ABC", "P", "Sin serie"};

class ParamGeneralesTest : public ::testing::Test {
 protected:
  // Fills every required field with valid values.
  void FillRequired() {
    page_.fields().serie = 3;  // "AB"
    // The spaces around the key and the address check that Guardar trims them.
    page_.fields().key = "  clave-de-prueba  ";
    page_.fields().url_webservice = " https://sorvel.example/ ";
  }
  RecordedMessage Information(std::string text) {
    return {MessageKind::kInformation, std::move(text)};
  }

  testing::SettingsCompany company_;
  desktop::RecordingMessageBoxes boxes_;
  NoPlatform platform_;
  // Declared after company_, boxes_ and platform_, which it uses while it is built.
  ParamGenerales page_{company_.erp(), boxes_, platform_, company_.program_folder()};
};

TEST_F(ParamGeneralesTest, OpensWithoutRowsOnDefaults) {
  page_.FormShow();
  EXPECT_TRUE(boxes_.messages().empty());
  EXPECT_EQ(page_.series(), kOrderSeries);
  // -1 means no series is chosen, so SerieText is empty.
  EXPECT_EQ(page_.fields().serie, -1);
  EXPECT_EQ(page_.SerieText(), "");
  EXPECT_TRUE(page_.fields().todos_los_clientes);
  EXPECT_EQ(page_.fields().key, "");
  EXPECT_EQ(page_.fields().url_webservice, "");
  // A missing Num_Reg shows as "100".
  EXPECT_EQ(page_.fields().num_reg, "100");
  // The connection path is the program folder with a trailing '/'.
  EXPECT_EQ(page_.fields().path_conexion, company_.program_folder().string() + "/");
  EXPECT_TRUE(page_.tipos().rows().empty());
  // The names offered come from the ERP's customer types, not from the listed rows.
  EXPECT_EQ(page_.tipos().type_names(), (std::vector<std::string>{"Distribuidores", "Mostrador"}));
  // Nothing has changed, so closing needs no question.
  EXPECT_TRUE(page_.cerrar_sin_preguntar());
}

TEST_F(ParamGeneralesTest, OpensWithTheStoredRows) {
  company_.InsertRow("Serie", "Sin serie");
  company_.InsertRow("OpcClientes", "T");
  company_.InsertRow("Key", "k1");
  company_.InsertRow("UrlWebservice", "https://sorvel.example/");
  company_.InsertRow("KeyQorin", "q1");
  company_.InsertRow("Num_Reg", "250");
  company_.ListType(900, 2);
  company_.ListType(901, 77);  // a type the ERP no longer has
  page_.FormShow();
  EXPECT_EQ(page_.SerieText(), "Sin serie");
  EXPECT_FALSE(page_.fields().todos_los_clientes);
  EXPECT_EQ(page_.fields().key, "k1");
  EXPECT_EQ(page_.fields().url_webservice, "https://sorvel.example/");
  EXPECT_EQ(page_.fields().key_qorin, "q1");
  EXPECT_EQ(page_.fields().num_reg, "250");
  // A listed type the ERP lacks loads with an empty name but stays in the list.
  const std::vector<CustomerTypeRow> tipos = {{900, 2, "Distribuidores"}, {901, 77, ""}};
  EXPECT_EQ(page_.tipos().rows(), tipos);
  EXPECT_EQ(page_.tipos().current(), 0u);
}

TEST_F(ParamGeneralesTest, OpcClientesOtherThanEmptyOrOMeansTheListedTypes) {
  const struct {
    const char* stored;
    bool todos;
  } cases[] = {{"O", true}, {"", true}, {"T", false}, {"x", false}};
  for (const auto& c : cases) {
    company_.InsertRow("OpcClientes", c.stored);
    page_.FormShow();
    EXPECT_EQ(page_.fields().todos_los_clientes, c.todos) << c.stored;
    // Removed, so the next round's InsertRow leaves a single OpcClientes row.
    company_.company().ExecuteSql("DELETE FROM QXTARV_CONFIG WHERE NOMBRE = 'OpcClientes'");
  }
}

TEST_F(ParamGeneralesTest, AStoredSeriesThatNoLongerExistsShowsTheFirstAndSavingStoresIt) {
  company_.InsertRow("Serie", "ZZ");
  page_.FormShow();
  // A stored series missing from the list selects index 0, which is an empty series here.
  EXPECT_EQ(page_.fields().serie, 0);
  // With the empty series gone, index 0 becomes "A".
  company_.company().ExecuteSql("DELETE FROM FOLIOS_VENTAS WHERE SERIE = ''");
  page_.FormShow();
  EXPECT_EQ(page_.SerieText(), "A");
  page_.fields().key = "k";
  page_.fields().url_webservice = "https://sorvel.example/";
  page_.Guardar();
  EXPECT_EQ(boxes_.messages().back(), Information("La información se ha guardado correctamente."));
  // Saving stores the shown "A" in place of "ZZ".
  EXPECT_EQ(company_.CommittedValues("Serie"), std::vector<std::string>{"A"});
}

TEST_F(ParamGeneralesTest, SavingWithEverythingMissingNamesItAllAndCommitsNothing) {
  page_.FormShow();
  // Listed types chosen but none listed counts as missing.
  page_.fields().todos_los_clientes = false;
  page_.Guardar();
  ASSERT_EQ(boxes_.messages().size(), 1u);
  // All four missing items are named in one message, after a '\r', in this order.
  EXPECT_EQ(
      boxes_.messages()[0],
      Information(
          "Debe indicar los datos solicitados.\rSerie de pedidos, Key, Los tipos de clientes, Webservice de "
          "Sorvel."));
  EXPECT_EQ(company_.CommittedRowCount(), 0);
  // The rows stay pending in the page's transaction, and go with it when the page closes.
  EXPECT_EQ(page_.settings().GetPrefer("OpcClientes"), "T");
  // No tracked change, so closing asks nothing and rolls back.
  EXPECT_TRUE(page_.FormCloseQuery());
  EXPECT_EQ(company_.CommittedRowCount(), 0);
}

TEST_F(ParamGeneralesTest, EachMissingItemAloneIsNamed) {
  const struct {
    void (*spoil)(ParamGeneralesFields&);
    const char* message;
  } cases[] = {
      {[](ParamGeneralesFields& f) { f.serie = 0; },
       "Debe indicar los datos solicitados.\rSerie de pedidos."},  // ""
      {[](ParamGeneralesFields& f) { f.key = "   "; }, "Debe indicar los datos solicitados.\rKey."},
      {[](ParamGeneralesFields& f) { f.todos_los_clientes = false; },
       "Debe indicar los datos solicitados.\rLos tipos de clientes."},
      {[](ParamGeneralesFields& f) { f.url_webservice = ""; },
       "Debe indicar los datos solicitados.\rWebservice de Sorvel."},
  };
  for (const auto& c : cases) {
    // FormShow reloads and FillRequired undoes the previous round's spoil, so only one item is
    // missing each round.
    page_.FormShow();
    FillRequired();
    c.spoil(page_.fields());
    boxes_.Clear();
    page_.Guardar();
    EXPECT_EQ(boxes_.messages(), std::vector<RecordedMessage>{Information(c.message)});
  }
  EXPECT_EQ(company_.CommittedRowCount(), 0);
}

TEST_F(ParamGeneralesTest, ASuccessfulSaveCommitsTrimmedValuesAndReloads) {
  company_.ListType(900, 1);
  company_.ListType(901, 2);
  page_.FormShow();
  FillRequired();
  page_.fields().todos_los_clientes = false;
  page_.fields().key_qorin = " q ";
  page_.fields().num_reg = "";
  // The second listed row becomes current, and its type 2 goes into TipoClienteId.
  page_.SeleccionarTipo(1);
  page_.Guardar();
  EXPECT_EQ(boxes_.messages(), std::vector<RecordedMessage>{
                                   Information("La información se ha guardado correctamente.")});
  const struct {
    const char* nombre;
    const char* valor;
  } stored[] = {{"Serie", "AB"},
                {"TipoClienteId", "2"},
                {"OpcClientes", "T"},
                {"Key", "clave-de-prueba"},
                {"UrlWebservice", "https://sorvel.example/"},
                {"KeyQorin", "q"},
                {"Num_Reg", ""}};
  for (const auto& row : stored) {
    EXPECT_EQ(company_.CommittedValues(row.nombre), std::vector<std::string>{row.valor})
        << row.nombre;
  }
  // No PassCon row is written: Guardar writes only its own rows.
  EXPECT_EQ(company_.CommittedValues("PassCon"), std::vector<std::string>{});
  // Abrir ran again: the empty block size shows as "100", the trimmed values as stored.
  EXPECT_EQ(page_.fields().num_reg, "100");
  EXPECT_EQ(page_.fields().key, "clave-de-prueba");
  // The reload makes the first row current again.
  EXPECT_EQ(page_.tipos().current(), 0u);
  EXPECT_TRUE(page_.cerrar_sin_preguntar());
}

// The settings rows as "Guardar" leaves them, without their ids: name and value, in the order of
// their ids.
std::vector<std::pair<std::string, std::string>> Named(
    const std::vector<testing::SettingsCompany::ConfigRow>& rows) {
  std::vector<std::pair<std::string, std::string>> named;
  for (const auto& row : rows) named.emplace_back(row.nombre, row.valor);
  return named;
}

// "Guardar" writes the page's seven rows and nothing else, each from its own field; saving again
// rewrites each row in place (its id kept) and leaves a row of another name as it was. The listed
// types keep their ids and types.
TEST_F(ParamGeneralesTest, SavingWritesEveryRowWholeOnInsertAndOnUpdate) {
  company_.ListType(900, 1);
  company_.ListType(901, 2);
  page_.FormShow();
  page_.fields().serie = 3;  // "AB"
  page_.fields().todos_los_clientes = false;
  page_.SeleccionarTipo(1);  // Distribuidores, type 2
  // The non-ASCII values go through trimming and storage unchanged.
  page_.fields().key = " clave-año ";
  page_.fields().url_webservice = " https://sorvel.example/compañía/ ";
  page_.fields().key_qorin = " llave-qorin ";
  page_.fields().num_reg = " 40 ";
  ASSERT_TRUE(page_.Guardar());
  // On insert the rows come in this order of ids, each taken from its field with the spaces
  // trimmed.
  EXPECT_EQ(Named(company_.CommittedConfig()),
            (std::vector<std::pair<std::string, std::string>>{
                {"Serie", "AB"},
                {"TipoClienteId", "2"},
                {"OpcClientes", "T"},
                {"Key", "clave-año"},
                {"UrlWebservice", "https://sorvel.example/compañía/"},
                {"KeyQorin", "llave-qorin"},
                {"Num_Reg", "40"}}));
  const std::vector<std::pair<std::int64_t, std::int64_t>> types = {{900, 1}, {901, 2}};
  EXPECT_EQ(company_.CommittedTypeRows(), types);

  // A row of another name, added after the first save; the second save must leave it alone.
  company_.InsertRow("Otra", "se queda");
  std::vector<testing::SettingsCompany::ConfigRow> expected = company_.CommittedConfig();
  // Seven page rows plus "Otra". The rows are ordered by id, so the page's rows keep the first
  // seven places and their values are replaced by index.
  ASSERT_EQ(expected.size(), 8u);
  const char* updated[] = {"Sin serie", "1", "O", "otra-clave", "https://otra.example/", "", "7"};
  for (std::size_t i = 0; i < std::size(updated); ++i) expected[i].valor = updated[i];
  page_.fields().serie = 6;  // "Sin serie"
  page_.fields().todos_los_clientes = true;
  page_.SeleccionarTipo(0);  // Mostrador, type 1
  page_.fields().key = "otra-clave";
  page_.fields().url_webservice = "https://otra.example/";
  page_.fields().key_qorin = "";
  page_.fields().num_reg = "7";
  ASSERT_TRUE(page_.Guardar());
  EXPECT_EQ(company_.CommittedConfig(), expected);
  // The types are unchanged: SeleccionarTipo only moves the current row.
  EXPECT_EQ(company_.CommittedTypeRows(), types);
}

TEST_F(ParamGeneralesTest, SavingUpdatesEveryRowOfAName) {
  company_.InsertRow("Key", "vieja-1");
  company_.InsertRow("Key", "vieja-2");
  page_.FormShow();
  FillRequired();
  page_.Guardar();
  // Both rows of the name get the new value, and no row is added.
  EXPECT_EQ(company_.CommittedValues("Key"),
            (std::vector<std::string>{"clave-de-prueba", "clave-de-prueba"}));
  EXPECT_EQ(company_.CommittedValues("Serie"), std::vector<std::string>{"AB"});
}

TEST_F(ParamGeneralesTest, TipoClienteIdIsEmptyWhenTheCurrentTypeHasNoName) {
  // A listed type the ERP lacks gives the current row no name, so TipoClienteId is stored empty.
  company_.ListType(900, 77);
  page_.FormShow();
  FillRequired();
  page_.Guardar();
  EXPECT_EQ(company_.CommittedValues("TipoClienteId"), std::vector<std::string>{""});
  EXPECT_EQ(company_.CommittedTypes(),
            std::vector<std::int64_t>{77});  // "Todos": the list is left alone
}

TEST_F(ParamGeneralesTest, SavingTheListedTypesDropsACurrentRowWithoutAType) {
  page_.FormShow();
  FillRequired();
  page_.fields().todos_los_clientes = false;
  // A row added with no type chosen. Guardar drops it and then finds no listed types.
  page_.AgregarTipo();
  page_.Guardar();
  EXPECT_EQ(boxes_.messages(), std::vector<RecordedMessage>{Information(
                                   "Debe indicar los datos solicitados.\rLos tipos de clientes.")});
  EXPECT_TRUE(page_.tipos().rows().empty());
  // OpcClientes was written before the check failed, and it stays pending, not committed.
  EXPECT_EQ(page_.settings().GetPrefer("OpcClientes"), "T");
  EXPECT_EQ(company_.CommittedRowCount(), 0);
}

TEST_F(ParamGeneralesTest, EmptyBlockSizeIsStoredEmptyAndShownAs100) {
  company_.InsertRow("Num_Reg", "40");
  page_.FormShow();
  EXPECT_EQ(page_.fields().num_reg, "40");
  FillRequired();
  page_.fields().num_reg = "";
  page_.Guardar();
  EXPECT_EQ(company_.CommittedValues("Num_Reg"), std::vector<std::string>{""});
  page_.FormShow();
  // An empty Num_Reg shows as "100" once the page loads again.
  EXPECT_EQ(page_.fields().num_reg, "100");
}

TEST_F(ParamGeneralesTest, ChoosingTypesWritesThemInThePagesTransaction) {
  page_.FormShow();
  page_.AgregarTipo();
  ASSERT_TRUE(page_.tipos().editing());
  // ElegirTipo writes the row in edit with the named type and ends editing.
  page_.ElegirTipo(0, "Distribuidores");
  EXPECT_FALSE(page_.tipos().editing());
  ASSERT_EQ(page_.tipos().rows().size(), 1u);
  const CustomerTypeRow first = page_.tipos().rows()[0];
  // value_or(0) makes a missing id fail the check.
  EXPECT_GE(first.id.value_or(0), 1001);  // from GEN_CATALOGO_ID
  EXPECT_EQ(first.tipo_cliente_id, 2);
  EXPECT_EQ(first.nombre, "Distribuidores");

  page_.ElegirTipo(0, "Mostrador");  // an update of the same row
  EXPECT_EQ(page_.tipos().rows()[0], (CustomerTypeRow{first.id, 1, "Mostrador"}));
  // Written in the page's transaction only; nothing is committed before Guardar.
  EXPECT_TRUE(company_.CommittedTypeRows().empty());

  FillRequired();
  page_.fields().todos_los_clientes = false;
  page_.Guardar();
  const std::vector<std::pair<std::int64_t, std::int64_t>> written = {{*first.id, 1}};
  EXPECT_EQ(company_.CommittedTypeRows(), written);
  // TipoClienteId takes the current row's type, Mostrador's 1.
  EXPECT_EQ(company_.CommittedValues("TipoClienteId"), std::vector<std::string>{"1"});

  page_.EliminarTipo();
  EXPECT_TRUE(page_.tipos().rows().empty());
  // Removal waits for Guardar too: the committed row is still there.
  EXPECT_EQ(company_.CommittedTypeRows(), written);
  // Only the save's message; removal asks nothing.
  EXPECT_EQ(boxes_.messages().size(), 1u);
}

TEST_F(ParamGeneralesTest, ADuplicateTypeIsRefusedAndTheRowStaysInEdit) {
  company_.ListType(900, 2);
  page_.FormShow();
  page_.AgregarTipo();
  // A type already listed is refused. The row keeps the refused name and stays in edit.
  page_.ElegirTipo(1, "Distribuidores");
  EXPECT_EQ(boxes_.messages(), std::vector<RecordedMessage>{Information(
                                   "Este tipo de cliente ya se encuentra registrado.")});
  EXPECT_TRUE(page_.tipos().editing());
  EXPECT_EQ(page_.tipos().rows().size(), 2u);
  EXPECT_EQ(page_.tipos().rows()[1].nombre, "Distribuidores");

  // Another choice for the same row goes through; the transaction was not spoiled by the refusal.
  page_.ElegirTipo(1, "Mostrador");
  EXPECT_FALSE(page_.tipos().editing());
  EXPECT_EQ(page_.tipos().rows()[1].tipo_cliente_id, 1);

  // A refused change of a written row, cancelled, gets its values back.
  boxes_.Clear();
  page_.ElegirTipo(1, "Distribuidores");
  EXPECT_EQ(boxes_.messages().size(), 1u);
  // CancelarTipo restores the values the row was last written with.
  page_.CancelarTipo();
  EXPECT_EQ(page_.tipos().rows()[1].nombre, "Mostrador");
  EXPECT_FALSE(page_.tipos().editing());
}

TEST_F(ParamGeneralesTest, ADuplicateDuringSaveStopsTheSave) {
  company_.ListType(900, 2);
  page_.FormShow();
  FillRequired();
  page_.fields().todos_los_clientes = false;
  page_.AgregarTipo();
  // The duplicate row is left in edit when Guardar runs.
  page_.ElegirTipo(1, "Distribuidores");
  boxes_.Clear();
  page_.Guardar();
  EXPECT_EQ(boxes_.messages(), std::vector<RecordedMessage>{Information(
                                   "Este tipo de cliente ya se encuentra registrado.")});
  EXPECT_EQ(page_.settings().GetPrefer("OpcClientes"), "T");  // written before the type row
  EXPECT_EQ(page_.settings().GetPrefer("Key"), "");           // never reached
  // The save stops at the duplicate, so nothing is committed.
  EXPECT_EQ(company_.CommittedRowCount(), 0);
}

TEST_F(ParamGeneralesTest, ClosingAfterASeriesChangeAsks) {
  company_.InsertRow("Serie", "A");
  page_.FormShow();
  // The stored value marks no change.
  page_.VerifSiCambio("Serie", "A");
  EXPECT_TRUE(page_.cerrar_sin_preguntar());
  page_.fields().serie = 3;
  // A different series marks a change, so closing will ask.
  page_.VerifSiCambio("Serie", page_.SerieText());
  EXPECT_FALSE(page_.cerrar_sin_preguntar());

  // The recorder answers the question with no, so closing is refused.
  boxes_.AnswerQuestionsWith(false);
  EXPECT_FALSE(page_.FormCloseQuery());
  const RecordedMessage question{MessageKind::kConfirmation,
                                 "¿Desea ignorar los cambios realizados?"};
  EXPECT_EQ(boxes_.messages(), std::vector<RecordedMessage>{question});
  boxes_.AnswerQuestionsWith(true);
  EXPECT_TRUE(page_.FormCloseQuery());
  // Answering yes records a second question and lets the page close.
  EXPECT_EQ(boxes_.messages().size(), 2u);

  // A new showing forgets the change.
  page_.FormShow();
  EXPECT_TRUE(page_.cerrar_sin_preguntar());
}

TEST_F(ParamGeneralesTest, ClosingAfterAKeyChangeAsksNothingAndLosesTheEdit) {
  company_.InsertRow("Key", "k1");
  page_.FormShow();
  page_.fields().key = "otra";
  // A key edit marks no change, so closing asks nothing and the rollback loses the edit.
  EXPECT_TRUE(page_.FormCloseQuery());
  EXPECT_TRUE(boxes_.messages().empty());
  page_.FormShow();
  EXPECT_EQ(page_.fields().key, "k1");
}

TEST_F(ParamGeneralesTest, ClosingRollsBackTheDialogsPendingRows) {
  page_.FormShow();
  // A row such as the dialog writes, pending in the page's transaction.
  page_.settings().GuardaPrefer("TipoCon", "R (REMOTA)");
  EXPECT_TRUE(page_.FormCloseQuery());
  page_.FormShow();
  // The row is gone after the close and a new showing.
  EXPECT_EQ(page_.settings().GetPrefer("TipoCon"), "");
}

TEST_F(ParamGeneralesTest, SavingTheAddressToAFileWritesTheFieldNotTheStoredValue) {
  company_.InsertRow("UrlWebservice", "https://guardada.example/");
  page_.FormShow();
  page_.fields().url_webservice = "";
  // The file is written from the field, so an empty field is refused even though an address is
  // stored.
  page_.GuardarArchivo();
  EXPECT_EQ(boxes_.messages(),
            std::vector<RecordedMessage>{Information("Indique el url del webservice.")});
  EXPECT_FALSE(std::filesystem::exists(company_.program_folder() / "qrnUrl.txt"));

  boxes_.Clear();
  page_.fields().url_webservice = "  https://campo.example/ñ/ ";
  // The address is trimmed and written with CRLF, and the non-ASCII character is kept.
  page_.GuardarArchivo();
  EXPECT_EQ(boxes_.messages(),
            std::vector<RecordedMessage>{Information("Archivo guardado correctamente.")});
  EXPECT_EQ(testing::ReadFile(company_.program_folder() / "qrnUrl.txt"),
            "https://campo.example/ñ/\r\n");

  page_.fields().url_webservice = "https://otra.example/";
  page_.GuardarArchivo();
  // A second save replaces the file's content instead of adding to it.
  EXPECT_EQ(testing::ReadFile(company_.program_folder() / "qrnUrl.txt"),
            "https://otra.example/\r\n");
}

TEST_F(ParamGeneralesTest, AFileThatCannotBeWrittenShowsTheError) {
  // A program folder that does not exist makes the write fail, and the error names the file.
  ParamGenerales page(company_.erp(), boxes_, platform_, company_.program_folder() / "no-existe");
  page.FormShow();
  page.fields().url_webservice = "https://campo.example/";
  page.GuardarArchivo();
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].kind, MessageKind::kError);
  EXPECT_NE(boxes_.messages()[0].text.find("qrnUrl.txt"), std::string::npos)
      << boxes_.messages()[0].text;
}

}  // namespace
}  // namespace tarv::settings
