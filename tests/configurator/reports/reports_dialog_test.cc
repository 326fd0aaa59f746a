/*
 * Drives the Qt reports window, TfmReportes, over a scratch program folder that starts with two
 * reports, clicking, pressing keys and triggering actions, then reading the list, the description
 * memo and the enabled state of the commands. The window lists the .fr3 files in "Reportes", shows
 * the selected report's description and enables the selection commands only while a row is
 * selected. Preview, modify and create show an unavailable box, while refresh and delete act on
 * the folder.
 */
#include "configurator/reports/reports_dialog.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/testing/scratch_folder.h"
#include "platform/desktop/testing/recording_message_boxes.h"
#include "platform/desktop/testing/test_application.h"

namespace tarv::reports {
namespace {

using desktop::MessageKind;
using desktop::RecordedMessage;

constexpr const char* kUnavailable = "Esta función no está disponible en esta versión.";

class ReportsDialogTest : public ::testing::Test {
 protected:
  // The window is built before this body runs, so these reports appear only because the window
  // reads the folder when it is shown.
  ReportsDialogTest() {
    std::filesystem::create_directories(program_.path() / "Reportes");
    AddReport("ventas.fr3", "Ventas del mes&#13;&#10;por vendedor");
    AddReport("Clientes.fr3", "Cartera");
  }

  // The description goes into the attribute unescaped, so references such as &#13;&#10; reach the
  // window as written.
  void AddReport(const std::string& name, const std::string& description) {
    program_.Write(
        "Reportes/" + name,
        "<TfrxReport Version=\"4.15\" ReportOptions.Description.Text=\"" + description + "\"/>");
  }

  // Widgets and actions are looked up by object name; these names are what the tests rely on.
  QListWidget* List() { return window_.findChild<QListWidget*>("ListView1"); }
  QAction* Action(const char* name) { return window_.findChild<QAction*>(name); }
  QPushButton* Modificar() { return window_.findChild<QPushButton*>("Button1"); }
  QPushButton* CrearNuevo() { return window_.findChild<QPushButton*>("Button2"); }
  QString Description() { return window_.findChild<QPlainTextEdit*>("Memo1")->toPlainText(); }
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    // The texts in the list's order, for comparing with the expected sorted names.
    for (int i = 0; i < List()->count(); ++i)
      names.push_back(List()->item(i)->text().toStdString());
    return names;
  }
  // Shows the window as the active one, with the focus in the list, so that keys reach it.
  void ShowActive() {
    window_.show();
    QApplication::setActiveWindow(&window_);
    // A key sent to an inactive window may not reach the list; a failed ASSERT here only leaves
    // this helper, and the calling test carries on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    List()->setFocus();
  }
  // Whether "Modificar", "Vista Previa" and "Eliminar Reporte" are enabled; each must agree.
  bool SelectionCommandsEnabled() {
    const bool modify = Modificar()->isEnabled();
    // Mismatches are reported here, while the caller checks the returned state.
    EXPECT_EQ(Action("VistaPrevia1")->isEnabled(), modify);
    EXPECT_EQ(Action("BorrarReportes1")->isEnabled(), modify);
    return modify;
  }

  QApplication& application_ = desktop::TestApplication();  // before any widget
  fixture::ScratchFolder program_;
  desktop::RecordingMessageBoxes boxes_;
  TfmReportes window_{program_.path(), boxes_};
};

TEST_F(ReportsDialogTest, ShowsTheReportsWithLabelsAndThePopUpMenu) {
  window_.show();
  EXPECT_EQ(window_.windowTitle(), "Reportes");
  // Sorting ignores case, so Clientes.fr3 comes before ventas.fr3.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Clientes.fr3", "ventas.fr3"}));
  // Nothing is selected after showing, so the three selection commands start disabled.
  EXPECT_FALSE(SelectionCommandsEnabled());
  EXPECT_TRUE(CrearNuevo()->isEnabled());
  EXPECT_TRUE(Action("ActualizarLista1")->isEnabled());
  // The context menu is built from the list's own actions, in the order checked below.
  EXPECT_EQ(List()->contextMenuPolicy(), Qt::ActionsContextMenu);
  QStringList menu;
  for (const QAction* action : List()->actions()) menu.append(action->text());
  EXPECT_EQ(menu, (QStringList{"Actualizar Lista", "Vista Previa", "Eliminar Reporte"}));
  QStringList labels;
  for (const QLabel* label : window_.findChildren<QLabel*>()) {
    // Every label must have a buddy, so each mnemonic moves the focus to its field.
    ASSERT_NE(label->buddy(), nullptr) << label->text().toStdString();
    labels.append(label->text());
  }
  EXPECT_EQ(labels, (QStringList{"&Reportes:", "&Descripción:"}));
}

TEST_F(ReportsDialogTest, SelectingARowShowsItsDescriptionAndEnablesItsCommands) {
  window_.show();
  List()->setCurrentRow(1);
  // The CR LF pair in the attribute becomes one line break in the memo.
  EXPECT_EQ(Description(), "Ventas del mes\npor vendedor");
  EXPECT_TRUE(SelectionCommandsEnabled());
  List()->setCurrentRow(0);
  EXPECT_EQ(Description(), "Cartera");
  // Clearing the selection disables the commands and empties the description.
  List()->clearSelection();
  EXPECT_FALSE(SelectionCommandsEnabled());
  EXPECT_EQ(Description(), "");
}

TEST_F(ReportsDialogTest, RefreshingListsNewFilesAndDeletingAsksFirst) {
  ShowActive();
  AddReport("almacenes.fr3", "");
  // F5 in the list reads the folder again and picks up the file added after showing.
  QTest::keyClick(List(), Qt::Key_F5);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"almacenes.fr3", "Clientes.fr3", "ventas.fr3"}));

  List()->setCurrentRow(2);
  // The boxes answer "no" by default, so the list and the selection on ventas.fr3 are kept and the
  // commands stay enabled.
  Action("BorrarReportes1")->trigger();  // answered "No"
  ASSERT_EQ(Listed().size(), 3u);
  ASSERT_NE(List()->currentItem(), nullptr);
  EXPECT_EQ(List()->currentItem()->text(), "ventas.fr3");
  EXPECT_TRUE(List()->currentItem()->isSelected());
  EXPECT_TRUE(SelectionCommandsEnabled());

  boxes_.AnswerQuestionsWith(true);
  // The Delete key runs the same deletion, which now removes the file, reads the list again and
  // leaves no row selected.
  QTest::keyClick(List(), Qt::Key_Delete);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"almacenes.fr3", "Clientes.fr3"}));
  EXPECT_FALSE(std::filesystem::exists(program_.path() / "Reportes" / "ventas.fr3"));
  EXPECT_FALSE(SelectionCommandsEnabled());
  EXPECT_EQ(Description(), "");
  const RecordedMessage question{MessageKind::kConfirmation,
                                 "Esta seguro que desea eliminar el reporte seleccionado?"};
  // One question for each attempt, the refused one and the accepted one.
  EXPECT_EQ(boxes_.messages(), (std::vector<RecordedMessage>{question, question}));
}

TEST_F(ReportsDialogTest, PreviewModifyAndCreateOnlySayTheyAreUnavailable) {
  window_.show();
  List()->setCurrentRow(0);
  // With Clientes.fr3 selected, each of the three commands only shows the unavailable box.
  Action("VistaPrevia1")->trigger();
  QTest::mouseClick(Modificar(), Qt::LeftButton);
  QTest::mouseClick(CrearNuevo(), Qt::LeftButton);
  const RecordedMessage unavailable{MessageKind::kInformation, kUnavailable};
  EXPECT_EQ(boxes_.messages(),
            (std::vector<RecordedMessage>{unavailable, unavailable, unavailable}));
  // Nothing was added or removed, and the selected report's description is still shown.
  EXPECT_EQ(Listed().size(), 2u);
  EXPECT_EQ(Description(), "Cartera");
}

}  // namespace
}  // namespace tarv::reports
