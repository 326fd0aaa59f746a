/*
 * Drives the real Qt widgets of the general parameters page (TfmParamGenerales) and the connection
 * dialog (TfmDatosConexion) as a person would: with keys, clicks and the accessibility bus.
 * RecordingMessageBoxes records every message and answers every question. SettingsCompany seeds
 * rows before showing and reads back what a save committed. The page fixture builds the widget
 * page itself. The dialog fixture builds a ParamGenerales, loads it with FormShow and hands its
 * settings to each dialog it constructs.
 */
#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "configurator/settings/tfm_datos_conexion.h"
#include "configurator/settings/tfm_param_generales.h"
#include "platform/desktop/testing/recording_message_boxes.h"
#include "platform/desktop/testing/test_application.h"
#include "platform/https/curl_https_client.h"
#include "tests/configurator/settings/settings_company.h"

namespace tarv::settings {
namespace {

using desktop::MessageKind;
using desktop::RecordedMessage;

// One message of `kind` with `text`: what a test expects to have been shown.
std::vector<RecordedMessage> Shown(MessageKind kind, const char* text) { return {{kind, text}}; }

// Looks the child up by object name. A missing child is recorded as a non-fatal failure and yields
// null.
template <typename T>
T* Child(QWidget& parent, const char* name) {
  T* child = parent.findChild<T*>(QLatin1String(name));
  if (child == nullptr) ADD_FAILURE() << "no " << name;
  return child;
}

// Returns the first button whose text matches exactly.
QPushButton* Button(QWidget& parent, const QString& text) {
  for (QPushButton* button : parent.findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  ADD_FAILURE() << "no button " << text.toStdString();
  return nullptr;
}

// The label whose text is `text`, and the object name of its buddy.
std::string BuddyOf(QWidget& parent, const QString& text) {
  // "(none)" means the label exists but has no buddy, and "(no label)" means no label has that
  // text, so a test failure shows which case happened.
  for (QLabel* label : parent.findChildren<QLabel*>()) {
    if (label->text() == text)
      return label->buddy() ? label->buddy()->objectName().toStdString() : "(none)";
  }
  return "(no label)";
}

// The grid's open type chooser; closed ones linger until deleted later.
QComboBox* OpenChooser(QTableView& grid) {
  // The visibility check skips choosers from earlier edits that are closed but not yet deleted.
  for (QComboBox* chooser : grid.findChildren<QComboBox*>()) {
    if (chooser->isVisible()) return chooser;
  }
  return nullptr;
}

// Picks `text` in `chooser` as a person does.
void Pick(QComboBox& chooser, const QString& text) {
  const int index = chooser.findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  chooser.setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
  // emitted here. processEvents then lets the grid's handlers run.
  emit chooser.activated(index);
  QApplication::processEvents();
}

// Sets the text of `edit` as a screen reader or a test tool does through the accessibility bus.
void SetThroughAccessibility(QLineEdit& edit, const std::string& text) {
  // Goes through the widget's accessible interface, the same path assistive tools use, and not
  // through QLineEdit::setText.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&edit);
  ASSERT_NE(accessible, nullptr);
  accessible->setText(QAccessible::Value, QString::fromStdString(text));
  ASSERT_TRUE(edit.text().toStdString() == text)
      << "the field refused the text";  // may be a password
}

// Runs `open` (which shows a modal window) and, once it is up, `inspect` on it.
void WhenModalOpens(const std::function<void(QWidget&)>& inspect,
                    const std::function<void()>& open) {
  bool seen = false;
  // A zero-delay timer fires only once an event loop runs, which here is the modal's own loop
  // inside open(). inspect must close the modal, or open never returns. If no modal is active when
  // the timer fires, seen stays false.
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    seen = true;
    inspect(*modal);
  });
  open();
  EXPECT_TRUE(seen) << "no modal window opened";
}

class SettingsWidgetsTest : public ::testing::Test {
 protected:
  // The base members are built before this body, but the derived fixtures' widgets are built after
  // it, so the application exists before any widget.
  SettingsWidgetsTest() { desktop::TestApplication(); }

  testing::SettingsCompany company_;
  desktop::RecordingMessageBoxes boxes_;
  https::CurlHttpsClient platform_;
};

class PageWidgetTest : public SettingsWidgetsTest {
 protected:
  // Waits for activation so that focus changes and simulated keys reach the page.
  void Show() {
    page_.show();
    QApplication::setActiveWindow(&page_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page_));
  }
  // Shows the page with the stored series "A" and picks another in the chooser, which keeps the
  // focus.
  QComboBox* ChangeTheSeries() {
    company_.InsertRow("Serie", "A");
    Show();
    auto* serie = Child<QComboBox>(page_, "dbcSerie");
    serie->setFocus();
    // Index 2 holds "A" (see the saving test), so index 3 is a different series from the stored
    // one.
    serie->setCurrentIndex(3);
    return serie;
  }
  // Uses the base fixture's members, which are all constructed before this one.
  TfmParamGenerales page_{company_.erp(), boxes_, platform_, company_.program_folder()};
};

TEST_F(PageWidgetTest, ShowingFillsTheThreeTabs) {
  company_.InsertRow("Serie", "ABC");
  company_.InsertRow("Key", "k1");
  company_.InsertRow("UrlWebservice", "https://sorvel.example/");
  Show();
  auto* tabs = page_.findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(0), "General");
  EXPECT_EQ(tabs->tabText(1), "Clientes");
  EXPECT_EQ(tabs->tabText(2), "Conexiones");
  EXPECT_EQ(tabs->currentIndex(), 0);

  auto* serie = Child<QComboBox>(page_, "dbcSerie");
  // The chooser holds seven series, and the stored "ABC" is selected.
  EXPECT_EQ(serie->count(), 7);
  EXPECT_EQ(serie->currentText(), "ABC");
  // No Num_Reg row is stored, so 100 is what the page shows without one.
  EXPECT_EQ(Child<QLineEdit>(page_, "eNumReg")->text(), "100");
  EXPECT_TRUE(Child<QRadioButton>(page_, "rbTodos")->isChecked());
  EXPECT_FALSE(Child<QRadioButton>(page_, "rbAgrupados")->isChecked());
  auto* key = Child<QLineEdit>(page_, "eKey");
  EXPECT_EQ(key->text(), "k1");
  EXPECT_EQ(key->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Child<QLineEdit>(page_, "eURLwebservice")->text(), "https://sorvel.example/");
  auto* path = Child<QLineEdit>(page_, "ePathConexion");
  // The folder is shown with a trailing "/".
  EXPECT_EQ(path->text().toStdString(), company_.program_folder().string() + "/");
  EXPECT_TRUE(path->isReadOnly());

  // Each label must have the listed field as its buddy, so the label's shortcut moves focus to
  // that field.
  const std::pair<QString, const char*> buddies[] = {
      {"Serie de pedidos:", "dbcSerie"},         {"Número de registros:", "eNumReg"},
      {"Archivo de conexión:", "ePathConexion"}, {"Llave de acceso:", "eKey"},
      {"Webservice Sorvel:", "eURLwebservice"},
  };
  for (const auto& [label, buddy] : buddies)
    EXPECT_EQ(BuddyOf(page_, label), buddy) << label.toStdString();
  for (const char* text : {"Guardar", "Generar archivo", "Guardar a archivo", "Probar conexión"}) {
    EXPECT_NE(Button(page_, text), nullptr);
  }
}

TEST_F(PageWidgetTest, TheBlockSizeTakesDigitsOnly) {
  Show();
  auto* num_reg = Child<QLineEdit>(page_, "eNumReg");
  num_reg->clear();
  // Non-digits are dropped as they are typed: "1a2-3 .4" becomes "1234".
  QTest::keyClicks(num_reg, "1a2-3 .4");
  EXPECT_EQ(num_reg->text(), "1234");
}

TEST_F(PageWidgetTest, TypingAndSavingStoresTheValues) {
  Show();
  Child<QComboBox>(page_, "dbcSerie")->setCurrentIndex(2);  // "A"
  auto* key = Child<QLineEdit>(page_, "eKey");
  // The key is typed with surrounding spaces; the checks below show it is stored, and shown again
  // after the save, as "clave".
  QTest::keyClicks(key, " clave ");
  QTest::keyClicks(Child<QLineEdit>(page_, "eURLwebservice"), "https://sorvel.example/");
  auto* num_reg = Child<QLineEdit>(page_, "eNumReg");
  // Selecting all first makes the typing replace the default 100 instead of appending to it.
  num_reg->selectAll();
  QTest::keyClicks(num_reg, "250");
  Button(page_, "Guardar")->click();
  EXPECT_EQ(boxes_.messages(),
            Shown(MessageKind::kInformation, "La información se ha guardado correctamente."));
  EXPECT_EQ(company_.CommittedValues("Serie"), std::vector<std::string>{"A"});
  EXPECT_EQ(company_.CommittedValues("Key"), std::vector<std::string>{"clave"});
  EXPECT_EQ(company_.CommittedValues("Num_Reg"), std::vector<std::string>{"250"});
  EXPECT_EQ(key->text(), "clave");  // shown as stored
}

TEST_F(PageWidgetTest, GuardarStoresTheTextsSetThroughTheAccessibilityBus) {
  Show();
  auto* tabs = page_.findChild<QTabWidget*>();
  // The save reloads the page, which is why the tab is checked again at the end.
  tabs->setCurrentIndex(2);                                 // "Conexiones", where the key is
  Child<QComboBox>(page_, "dbcSerie")->setCurrentIndex(2);  // "A"
  SetThroughAccessibility(*Child<QLineEdit>(page_, "eKey"), "clave");
  SetThroughAccessibility(*Child<QLineEdit>(page_, "eURLwebservice"), "https://sorvel.example/");
  SetThroughAccessibility(*Child<QLineEdit>(page_, "eNumReg"), "250");
  Button(page_, "Guardar")->click();
  EXPECT_EQ(boxes_.messages(),
            Shown(MessageKind::kInformation, "La información se ha guardado correctamente."));
  EXPECT_EQ(company_.CommittedValues("Key"), std::vector<std::string>{"clave"});
  EXPECT_EQ(company_.CommittedValues("UrlWebservice"),
            std::vector<std::string>{"https://sorvel.example/"});
  EXPECT_EQ(company_.CommittedValues("Num_Reg"), std::vector<std::string>{"250"});
  EXPECT_EQ(tabs->currentIndex(), 0);  // reloaded, the page shows its first tab as on opening
}

TEST_F(PageWidgetTest, LeavingAChangedSeriesMakesTheCloseAsk) {
  ChangeTheSeries();
  // Moving the focus away from the changed chooser still leaves the page with a pending change.
  Child<QLineEdit>(page_, "eNumReg")->setFocus();
  // A false answer refuses the close and keeps the page visible; the true answer given later lets
  // it close.
  boxes_.AnswerQuestionsWith(false);
  EXPECT_FALSE(page_.close());
  EXPECT_TRUE(page_.isVisible());
  EXPECT_EQ(boxes_.messages(),
            Shown(MessageKind::kConfirmation, "¿Desea ignorar los cambios realizados?"));
  boxes_.AnswerQuestionsWith(true);
  EXPECT_TRUE(page_.close());
}

TEST_F(PageWidgetTest, ClosingWhileTheChangedSeriesHasTheFocusAsksToo) {
  // The chooser still has the focus here, and the close asks anyway, recording exactly one
  // question.
  EXPECT_TRUE(ChangeTheSeries()->hasFocus());
  EXPECT_FALSE(page_.close());
  EXPECT_EQ(boxes_.messages().size(), 1u);
}

// The key edit does not count as a change. The page closes without asking, and showing it again
// reloads the stored "k1".
TEST_F(PageWidgetTest, AKeyEditIsLostOnCloseWithoutAQuestion) {
  company_.InsertRow("Key", "k1");
  Show();
  auto* key = Child<QLineEdit>(page_, "eKey");
  key->setFocus();
  QTest::keyClicks(key, "-cambiada");
  Child<QLineEdit>(page_, "eURLwebservice")->setFocus();
  EXPECT_TRUE(page_.close());
  EXPECT_TRUE(boxes_.messages().empty());
  Show();
  EXPECT_EQ(key->text(), "k1");
}

TEST_F(PageWidgetTest, TheGridAddsChoosesAndDeletesTypesFromTheKeyboard) {
  // Seeds one listed type, which the grid shows as "Distribuidores".
  company_.ListType(900, 2);
  Show();
  // An empty name matches any object name, so this takes the first QTabWidget found.
  Child<QTabWidget>(page_, "")->setCurrentIndex(1);
  auto* grid = Child<QTableView>(page_, "grdTiposClientes");
  grid->setFocus();
  ASSERT_EQ(grid->model()->rowCount(), 1);
  EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Tipo de clientes");
  EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "Distribuidores");

  // Insert appends a row and opens its chooser with nothing selected and two types to pick from.
  QTest::keyClick(grid, Qt::Key_Insert);
  ASSERT_EQ(grid->model()->rowCount(), 2);
  QComboBox* chooser = OpenChooser(*grid);
  ASSERT_NE(chooser, nullptr) << "the new row's chooser did not open";
  EXPECT_EQ(chooser->currentIndex(), -1);
  EXPECT_EQ(chooser->count(), 2);

  // Choosing a type already listed is refused; the row stays as chosen until Escape.
  Pick(*chooser, "Distribuidores");
  EXPECT_EQ(boxes_.messages(),
            Shown(MessageKind::kInformation, "Este tipo de cliente ya se encuentra registrado."));
  EXPECT_EQ(grid->model()->index(1, 0).data().toString(), "Distribuidores");
  // Escape drops the refused row, leaving only the seeded one.
  QTest::keyClick(grid, Qt::Key_Escape);
  EXPECT_EQ(grid->model()->rowCount(), 1);

  // Down on the last row appends a new row the same way Insert does.
  QTest::keyClick(grid, Qt::Key_Down);  // Down on the last row appends too
  chooser = OpenChooser(*grid);
  ASSERT_NE(chooser, nullptr);
  Pick(*chooser, "Mostrador");
  ASSERT_EQ(grid->model()->rowCount(), 2);
  EXPECT_EQ(grid->model()->index(1, 0).data().toString(), "Mostrador");
  EXPECT_EQ(grid->currentIndex().row(), 1);

  // Ctrl+Delete removes the current row, which is the one just added.
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
  ASSERT_EQ(grid->model()->rowCount(), 1);
  EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "Distribuidores");
}

TEST_F(PageWidgetTest, GenerarArchivoOpensTheConnectionDialog) {
  Show();
  // Cancel closes the dialog from inside the timer, which lets the click return.
  WhenModalOpens(
      [](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "fmDatosConexion");
        EXPECT_EQ(dialog.findChild<QLineEdit*>("eServidor")->text(), "LOCALHOST");
        Button(dialog, "Cancelar")->click();
      },
      [&] { Button(page_, "Generar archivo")->click(); });
}

class DialogWidgetTest : public SettingsWidgetsTest {
 protected:
  DialogWidgetTest() {
    // FormShow loads the settings before any dialog takes page_.settings(). folder_ carries a
    // trailing "/" like the path the page shows.
    page_.FormShow();
    folder_ = company_.program_folder().string() + "/";
  }
  ParamGenerales page_{company_.erp(), boxes_, platform_, company_.program_folder()};
  std::string folder_;
};

TEST_F(DialogWidgetTest, ShowingFillsTheFieldsAndTheChoiceSwitchesTheServer) {
  TfmDatosConexion dialog(page_.settings(), boxes_, folder_);
  dialog.show();
  auto* conexion = Child<QComboBox>(dialog, "cConexion");
  auto* servidor = Child<QLineEdit>(dialog, "eServidor");
  // With the local choice, the server and user fields are disabled and keep their defaults.
  EXPECT_TRUE(conexion->isEditable());
  EXPECT_EQ(conexion->currentText(), "L (LOCAL)");
  EXPECT_EQ(servidor->text(), "LOCALHOST");
  EXPECT_FALSE(servidor->isEnabled());
  EXPECT_EQ(Child<QLineEdit>(dialog, "eProtocolo")->text(), "TCP");
  auto* usuario = Child<QLineEdit>(dialog, "eUsuario");
  EXPECT_EQ(usuario->text(), "SYSDBA");
  EXPECT_FALSE(usuario->isEnabled());
  EXPECT_EQ(Child<QLineEdit>(dialog, "ePassword")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(BuddyOf(dialog, "Empresa Ejemplo: AD2000.fdb"), "eEmpresa");
  EXPECT_EQ(BuddyOf(dialog, "Contraseña:"), "ePassword");

  // Index 1 enables the server field. Going back to index 0 replaces whatever was typed with
  // "localhost", which is lowercase unlike the first value shown.
  conexion->setCurrentIndex(1);
  EXPECT_TRUE(servidor->isEnabled());
  servidor->clear();
  QTest::keyClicks(servidor, "srv");
  conexion->setCurrentIndex(0);
  EXPECT_FALSE(servidor->isEnabled());
  EXPECT_EQ(servidor->text(), "localhost");
}

TEST_F(DialogWidgetTest, ProbarYGuardarWritesTheFileAndCloses) {
  TfmDatosConexion dialog(page_.settings(), boxes_, folder_);
  dialog.show();
  QTest::keyClicks(Child<QLineEdit>(dialog, "eCarpetaDatos"),
                   QString::fromStdString(company_.company().data_folder_text()));
  QTest::keyClicks(Child<QLineEdit>(dialog, "eEmpresa"), "DEMO.fdb");
  QTest::keyClicks(Child<QLineEdit>(dialog, "ePassword"),
                   QString::fromStdString(company_.company().sysdba().password));
  // A successful test accepts the dialog, writes Conexion.ini into the program folder and records
  // the database name in the settings.
  Button(dialog, "Probar y guardar conexión")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(std::filesystem::exists(company_.program_folder() / "Conexion.ini"));
  EXPECT_EQ(page_.settings().GetPrefer("EmpresaCon"), "DEMO.fdb");
}

TEST_F(DialogWidgetTest, ProbarYGuardarActsOnTheTextsSetThroughTheAccessibilityBus) {
  TfmDatosConexion dialog(page_.settings(), boxes_, folder_);
  dialog.show();
  SetThroughAccessibility(*Child<QLineEdit>(dialog, "eCarpetaDatos"),
                          company_.company().data_folder_text());
  SetThroughAccessibility(*Child<QLineEdit>(dialog, "eEmpresa"), "DEMO.fdb");
  SetThroughAccessibility(*Child<QLineEdit>(dialog, "ePassword"),
                          company_.company().sysdba().password);
  Button(dialog, "Probar y guardar conexión")->click();
  // Both messages are expected in this order: the connection test first, then the written file.
  EXPECT_EQ(boxes_.messages(),
            (std::vector<RecordedMessage>{
                {MessageKind::kInformation, "Conexión exitosa."},
                {MessageKind::kInformation, "Se ha generado correctamente el archivo."}}));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(page_.settings().GetPrefer("CarpetaDatosCon"), company_.company().data_folder_text());
  EXPECT_EQ(page_.settings().GetPrefer("EmpresaCon"), "DEMO.fdb");
}

TEST_F(DialogWidgetTest, AMissingPasswordKeepsTheDialogOpenAndCancelClosesIt) {
  TfmDatosConexion dialog(page_.settings(), boxes_, folder_);
  dialog.show();
  QTest::keyClicks(Child<QLineEdit>(dialog, "eCarpetaDatos"), "/srv/Microsip datos/");
  QTest::keyClicks(Child<QLineEdit>(dialog, "eEmpresa"), "AD2000.fdb");
  // Without a password, the dialog shows one message and stays open; only Cancel closes it, with
  // Rejected.
  Button(dialog, "Probar y guardar conexión")->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(boxes_.messages(), Shown(MessageKind::kInformation, "Indique el password."));
  Button(dialog, "Cancelar")->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace tarv::settings
