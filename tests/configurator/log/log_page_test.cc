/*
 * Tests the log page TfmLog, and the LogViewer behind it, against a test company whose QXTARV_LOGS
 * rows are inserted directly. The page reads the rows when shown and lists them newest first in
 * the grid wwdbgRegistros. Each message is cut to its first 80 characters and each time is shown
 * as day/month/year. A double-click or Return opens the full text in a read-only modal window.
 * Rows are read again on the "Actualizar eventos" button and on each new show. A missing table
 * surfaces as the database's error kind from LogViewer and as one error box on the page.
 */
#include "configurator/log/log_page.h"
#include "configurator/log/log_viewer.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <string>
#include <vector>

#include "platform/desktop/testing/modal_windows.h"
#include "platform/desktop/testing/recording_message_boxes.h"
#include "platform/desktop/testing/test_application.h"
#include "tests/configurator/schema/schema_test_company.h"

namespace tarv::configurator {
namespace {

using desktop::MessageKind;
using desktop::RecordingMessageBoxes;
using schema::testing::SchemaTestCompany;

// Exactly 80 characters, accents included, followed by more.
constexpr const char* kFirst80 =
    "No se pudo enviar el artículo MART-01: la plataforma contestó con el código 500,";
// The tail mixes "\r\n" and a lone "\r", and both are expected to appear as "\n" in the message
// window.
constexpr const char* kRest = " se reintentará.\r\nDetalle: tiempo de espera agotado\rFin.";

void AddLog(SchemaTestCompany& company, const std::string& modulo, const std::string& text,
            const std::string& fecha_hora) {
  // Every row is inserted with LOG_ID -1; module, text and time are placed into the statement as
  // given.
  company.Execute("INSERT INTO QXTARV_LOGS (LOG_ID, MODULO, ERROR, FECHA_HORA) VALUES (-1, '" +
                  modulo + "', '" + text + "', '" + fecha_hora + "')");
}

// The grid's rows as a person reads them: module, message, time.
std::vector<std::vector<std::string>> Rows(const TfmLog& page) {
  // Reads through the view's model, so the strings are exactly what the grid displays, not the raw
  // column values.
  const QAbstractItemModel* model = page.findChild<QTableView*>("wwdbgRegistros")->model();
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < model->rowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < model->columnCount(); ++c)
      row.push_back(model->index(r, c).data().toString().toStdString());
    rows.push_back(row);
  }
  return rows;
}

class LogPageTest : public ::testing::Test {
 protected:
  // Makes sure a QApplication exists before each test builds its page.
  void SetUp() override { desktop::TestApplication(); }

  // The page on screen, as the main window shows it.
  void Show(TfmLog& page) {
    // A fixed size keeps the layout, and so the click points computed from visualRect, the same on
    // every run.
    page.resize(820, 480);
    page.show();
    // Waiting for the window to be exposed lets the read on show and the layout finish before the
    // grid is inspected.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  }

  SchemaTestCompany company_{SchemaTestCompany::Start::kCurrentSchema};
  RecordingMessageBoxes boxes_;
};

TEST_F(LogPageTest, ListsTheRowsNewestFirstWithTheFirst80CharactersAndTheirTime) {
  // Guards the premise: 80 QString characters, even though the accents make the UTF-8 byte count
  // larger.
  ASSERT_EQ(QString::fromUtf8(kFirst80).size(), 80);
  // Rows are inserted out of time order, so the expected order can only come from sorting by
  // FECHA_HORA, newest first.
  AddLog(company_, "Windows Service", std::string(kFirst80) + kRest, "2024-03-05 14:07:09");
  AddLog(company_, "Web Service", "Conexión correcta", "2024-03-06 08:00:00");
  AddLog(company_, "Windows Service", "Versión de la plataforma: 3.2", "2023-12-31 23:59:59");

  TfmLog page(company_.sysdba(), boxes_);
  Show(page);

  const QAbstractItemModel* model = page.findChild<QTableView*>("wwdbgRegistros")->model();
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Módulo"));
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Mensaje");
  EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Fecha/Hora");
  // The long message appears cut exactly at kFirst80, and 2024-03-05 14:07:09 is shown as
  // 05/03/2024 14:07:09.
  const std::vector<std::vector<std::string>> expected = {
      {"Web Service", "Conexión correcta", "06/03/2024 08:00:00"},
      {"Windows Service", kFirst80, "05/03/2024 14:07:09"},
      {"Windows Service", "Versión de la plataforma: 3.2", "31/12/2023 23:59:59"},
  };
  EXPECT_EQ(Rows(page), expected);
  EXPECT_TRUE(boxes_.messages().empty());
}

TEST_F(LogPageTest, DoubleClickOrEnterShowsTheWholeTextInTheMessageWindow) {
  AddLog(company_, "Web Service", "Conexión correcta", "2024-03-06 08:00:00");
  AddLog(company_, "Windows Service", std::string(kFirst80) + kRest, "2024-03-05 14:07:09");
  TfmLog page(company_.sysdba(), boxes_);
  Show(page);
  auto* grid = page.findChild<QTableView*>("wwdbgRegistros");
  // Row 1 holds the long message, because the 2024-03-06 row sorts above it.
  const QModelIndex second = grid->model()->index(1, 1);

  // The expected full text has every "\r\n" and lone "\r" turned into "\n".
  const QString whole =
      QString::fromUtf8(kFirst80) +
      QString::fromUtf8(" se reintentará.\nDetalle: tiempo de espera agotado\nFin.");
  struct Seen {
    bool opened = false;
    QString caption, text;
    bool read_only = false;
  };
  // The handler is registered before acting because the modal window blocks inside act(). The
  // handler reads the window and then closes it, which lets act() return.
  const auto shown_by = [&](const std::function<void()>& act) {
    Seen seen;
    desktop::WhenModalOpens([&](QWidget& window) {
      seen.opened = true;
      seen.caption = window.windowTitle();
      auto* memo = window.findChild<QPlainTextEdit*>("Memo1");
      seen.text = memo->toPlainText();
      seen.read_only = memo->isReadOnly();
      window.close();
    });
    act();
    return seen;
  };

  const Seen by_mouse = shown_by([&] {
    // A person's double-click: a click, then the second press that the system reports as a
    // double-click.
    const QPoint where = grid->visualRect(second).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, where);
  });
  EXPECT_TRUE(by_mouse.opened);
  // The expected caption keeps its trailing space.
  EXPECT_EQ(by_mouse.caption, "Mensaje ");
  EXPECT_EQ(by_mouse.text, whole);
  EXPECT_TRUE(by_mouse.read_only);

  // Moving the current index to row 0 checks that Return opens the current row, not the one
  // double-clicked before.
  grid->setCurrentIndex(grid->model()->index(0, 0));
  const Seen by_key = shown_by([&] { QTest::keyClick(grid, Qt::Key_Return); });
  EXPECT_TRUE(by_key.opened);
  EXPECT_EQ(by_key.text, QString::fromUtf8("Conexión correcta"));
  EXPECT_TRUE(boxes_.messages().empty());
}

TEST_F(LogPageTest, RowsAddedSinceTheListWasReadAppearOnActualizarEventos) {
  AddLog(company_, "Windows Service", "Primero", "2024-03-05 14:07:09");
  TfmLog page(company_.sysdba(), boxes_);
  Show(page);
  ASSERT_EQ(Rows(page).size(), 1u);

  AddLog(company_, "Web Service", "Segundo", "2024-03-05 14:07:19");
  // The grid keeps what it read when shown, so a row inserted afterwards stays out until the
  // button reads again.
  EXPECT_EQ(Rows(page).size(), 1u);
  page.findChild<QPushButton*>("Button1")->click();  // "Actualizar eventos"
  const std::vector<std::vector<std::string>> expected = {
      {"Web Service", "Segundo", "05/03/2024 14:07:19"},
      {"Windows Service", "Primero", "05/03/2024 14:07:09"},
  };
  EXPECT_EQ(Rows(page), expected);
}

TEST_F(LogPageTest, AlwaysLetsItselfBeClosedAndReadsAfreshWhenShownAgain) {
  TfmLog page(company_.sysdba(), boxes_);
  Show(page);
  EXPECT_TRUE(Rows(page).empty());

  // close() returning true shows the page never refuses to close. The row added while it was
  // hidden appears on the next show, so each show reads afresh.
  EXPECT_TRUE(page.close());
  AddLog(company_, "Web Service", "Después", "2024-03-05 14:07:19");
  page.show();
  EXPECT_EQ(Rows(page).size(), 1u);
  EXPECT_TRUE(boxes_.messages().empty());
}

// The page's reads without the page: a read after the page closed starts a transaction of its own;
// a failure keeps the database's kind.
TEST(LogViewerTest, ReadsAfterItsTransactionEndedAndFailsWithTheDatabasesKind) {
  SchemaTestCompany company{SchemaTestCompany::Start::kCurrentSchema};
  AddLog(company, "Windows Service", "Primero", "2024-03-05 14:07:09");
  LogViewer viewer(company.sysdba());
  // Abrir then Cerrar ends the first read. The later Actualizar and TextoCompleto must each still
  // work on their own.
  ASSERT_TRUE(viewer.Abrir().ok());
  viewer.Cerrar();
  AddLog(company, "Web Service", "Segundo con eñe", "2024-03-05 14:07:19");
  const Status read = viewer.Actualizar();
  ASSERT_TRUE(read.ok()) << read.message();
  ASSERT_EQ(viewer.entries().size(), 2u);
  viewer.Cerrar();
  // Index 0 is the newest row. The check also confirms that the ñ survives the round trip through
  // the database.
  const Result<std::string> text = viewer.TextoCompleto(0);
  ASSERT_TRUE(text.ok()) << text.status().message();
  EXPECT_EQ(*text, "Segundo con eñe");

  SchemaTestCompany bare;  // the product's tables are not installed
  LogViewer unread(bare.sysdba());
  // Without the product's tables, both reads report IsMissingTable and leave entries empty rather
  // than failing in some other way.
  EXPECT_TRUE(unread.Abrir().IsMissingTable());
  EXPECT_TRUE(unread.Actualizar().IsMissingTable());
  EXPECT_TRUE(unread.entries().empty());
}

TEST(LogPageWithoutSchemaTest, AFailingReadShowsTheDatabaseError) {
  desktop::TestApplication();
  SchemaTestCompany company;  // the product's tables are not installed
  RecordingMessageBoxes boxes;
  TfmLog page(company.sysdba(), boxes);
  page.show();

  // The failed read yields exactly one error box whose text names the missing table, and the grid
  // stays empty.
  ASSERT_EQ(boxes.messages().size(), 1u);
  EXPECT_EQ(boxes.messages()[0].kind, MessageKind::kError);
  EXPECT_NE(boxes.messages()[0].text.find("QXTARV_LOGS"), std::string::npos)
      << boxes.messages()[0].text;
  EXPECT_TRUE(Rows(page).empty());
}

}  // namespace
}  // namespace tarv::configurator
