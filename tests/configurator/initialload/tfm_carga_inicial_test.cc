// The page "Carga inicial" headless, driven as a person would.
#include "configurator/initialload/tfm_carga_inicial.h"

#include <chrono>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/desktop/testing/recording_message_boxes.h"
#include "platform/desktop/testing/test_application.h"
#include "tests/configurator/initialload/load_fixture.h"

namespace tarv::configurator::initialload {
namespace {

using sorvel::MethodScript;

// Two minutes at most for a whole run, including the posts to the platform.
constexpr int kRunLimitMs = 120000;

class TfmCargaInicialTest : public InitialLoadTest {
 protected:
  TfmCargaInicialTest()
      : company_((desktop::TestApplication(), company().CompanyAsSysdba())),
        page_(company_, boxes_) {}

  // The widgets are looked up by object name; a renamed widget gives a null pointer and the test
  // crashes there.
  QPushButton* Enviar() { return page_.findChild<QPushButton*>("Button1"); }
  QPlainTextEdit* Memo() { return page_.findChild<QPlainTextEdit*>("DataMemo"); }
  QProgressBar* Bar() { return page_.findChild<QProgressBar*>("pbEnvio"); }
  // Here the catalogues' two-part lines, which the run joins with '\r', show as two memo lines.
  QStringList MemoLines() { return Memo()->toPlainText().split('\n'); }

  void ClickEnviar() { QTest::mouseClick(Enviar(), Qt::LeftButton); }
  // Waits, with the event loop running, until the run has ended and its last post reached the page.
  bool WaitForRunEnd() {
    // Both conditions are needed, because the button is enabled again only after the run's last
    // post reaches the page; false means the limit passed.
    return QTest::qWaitFor([&] { return !page_.running() && Enviar()->isEnabled(); }, kRunLimitMs);
  }

  fb::Attachment company_;
  desktop::RecordingMessageBoxes boxes_;
  TfmCargaInicial page_;
};

TEST_F(TfmCargaInicialTest, YesFillsTheMemoInOrderAndTheProgressEndsFull) {
  SetPrefer("Num_Reg", "1000");
  page_.show();
  boxes_.AnswerQuestionsWith(true);
  ClickEnviar();
  // The button is disabled at the click, before the run has done anything.
  EXPECT_FALSE(Enviar()->isEnabled());
  ASSERT_TRUE(WaitForRunEnd());
  const QStringList expected = {
      "El envió de listas de precio término correctamente.",
      "Total de enviados:3",
      "El envió de monedas término correctamente.",
      "Total de enviados:2",
      "El envió de vías de embarque término correctamente.",
      "Total de enviados:2",
      "El envió de vendedores término correctamente.",
      "Total de enviados:2",
      "El envió de cobradores término correctamente.",
      "Total de enviados:1",
      "El envió de condiciones de pago término correctamente.",
      "Total de enviados:2",
      "El envió de zonas de clientes término correctamente.",
      "Total de enviados:2",
      "El envió de tipos de clientes término correctamente.",
      "Total de enviados:2",
      "El bloque 1 de clientes término correctamente.",
      "Total de clientes enviados:155",
      "El proceso término correctamente.",
      "El envió de almacenes término correctamente.",
      "Total de enviados:4",
      "El bloque 1 de envió de artículos término correctamente.",
      "Total de artículos enviados:7",
      "El proceso término correctamente.",
      "El bloque 1 de envió de artículos término correctamente.",
      "Total de artículos kits enviados:2",
      "El proceso término correctamente.",
  };
  EXPECT_EQ(MemoLines(), expected);
  EXPECT_EQ(Bar()->value(), Bar()->maximum());
  // The bar and label keep the last upload's values, the kits with 2 of 2.
  EXPECT_EQ(Bar()->format(), "2 de 2");
  EXPECT_EQ(page_.findChild<QLabel*>("lbEnvio")->text(), "Artículos kits:");
  // The busy cursor set for the run is back to the arrow.
  EXPECT_EQ(page_.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(TfmCargaInicialTest, LongLinesWrapAtTheMemosEdgeAndNothingScrollsSideways) {
  // The articles' block is refused: its line shows the request, and the run's last line says so.
  platform().Script("Productos", MethodScript::Answer(200, "rechazado"));
  // A width narrower than the summary forces it to wrap.
  page_.resize(420, 480);  // narrower than the summary
  page_.show();
  boxes_.AnswerQuestionsWith(true);
  ClickEnviar();
  ASSERT_TRUE(WaitForRunEnd());
  const QString summary = QStringLiteral(
      "La carga inicial terminó con errores: Sorvel no aceptó 1 de 1 bloque de artículos.");
  ASSERT_EQ(MemoLines().last(), summary);
  const QTextBlock last = Memo()->document()->lastBlock();
  EXPECT_GT(last.layout()->lineCount(), 1) << "the summary is not wrapped";
  QTextBlock rejected = Memo()->document()->firstBlock();
  // Finds the first line that tells of the refused article block.
  while (rejected.isValid() && !rejected.text().startsWith("Error en envió de artículos")) {
    rejected = rejected.next();
  }
  ASSERT_TRUE(rejected.isValid());
  // The request shown after ".Json:" is one long word: it wraps too.
  EXPECT_GT(rejected.layout()->lineCount(), 3);
  for (QTextBlock block = Memo()->document()->firstBlock(); block.isValid(); block = block.next()) {
    for (int line = 0; line < block.layout()->lineCount(); ++line) {
      // No visual line may be wider than the memo's viewport.
      EXPECT_LE(block.layout()->lineAt(line).naturalTextWidth(), Memo()->viewport()->width())
          << block.text().left(60).toStdString();
    }
  }
  // A maximum of 0 means there is nothing to scroll sideways.
  EXPECT_EQ(Memo()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(TfmCargaInicialTest, NoSendsNothingAndLeavesTheMemoAsItWas) {
  page_.show();
  Memo()->setPlainText("Líneas de un envío anterior");
  boxes_.AnswerQuestionsWith(false);
  ClickEnviar();
  // Gives the event loop time to run anything that the answer could have started.
  QTest::qWait(200);
  EXPECT_EQ(Memo()->toPlainText(), "Líneas de un envío anterior");
  EXPECT_TRUE(Enviar()->isEnabled());
  EXPECT_TRUE(platform().Requests().empty());
}

TEST_F(TfmCargaInicialTest, EachLineShowsAsItIsWrittenWhileTheWindowGoesOn) {
  page_.show();
  // The articles' reply is held back so that the state in the middle of the run can be seen.
  platform().Script("Productos", MethodScript::Delayed(std::chrono::milliseconds(1500)));
  boxes_.AnswerQuestionsWith(true);
  ClickEnviar();
  // While the articles' post waits for its reply, the warehouses' line is there.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return page_.findChild<QLabel*>("lbEnvio")->text() == "Artículos:"; }, kRunLimitMs));
  EXPECT_TRUE(Memo()->toPlainText().contains("El envió de almacenes término correctamente."));
  EXPECT_TRUE(page_.running());
  EXPECT_FALSE(Enviar()->isEnabled());
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_TRUE(Memo()->toPlainText().endsWith("El proceso término correctamente."));
}

TEST_F(TfmCargaInicialTest, ClosingDuringARunAsksAndOnYesEndsTheRunAndItsPost) {
  page_.show();
  platform().Script("Productos", MethodScript::Delayed(std::chrono::milliseconds(1000)));
  boxes_.AnswerQuestionsWith(true);
  ClickEnviar();
  // Waits until the articles' post has reached the platform, so the run is in the middle of a
  // post.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Requests("Productos").empty(); }, kRunLimitMs));
  boxes_.AnswerQuestionsWith(false);
  // Declining the question keeps the page open and the run going.
  EXPECT_FALSE(page_.close());
  EXPECT_TRUE(page_.isVisible());
  EXPECT_FALSE(page_.cerrando());
  boxes_.AnswerQuestionsWith(true);
  // Accepting ends the run before the kits are posted, and the articles' post is not repeated.
  EXPECT_TRUE(page_.close());
  EXPECT_TRUE(page_.cerrando());
  EXPECT_FALSE(page_.running());
  EXPECT_EQ(Requests("Productos").size(), 1u);
  EXPECT_TRUE(Requests("Productos_kit").empty());
  // The Enviar question, then the declined and the accepted close questions; the third is the stop
  // question.
  ASSERT_EQ(boxes_.messages().size(), 3u);
  EXPECT_EQ(boxes_.messages()[2].text, CargaInicialController::kStopQuestion);
}

TEST_F(TfmCargaInicialTest, ClosingTheWindowThatHoldsThePageDuringARunAsksFirst) {
  // The page sits inside another window, so the close reaches the page through its parent.
  QWidget holder;
  auto* layout = new QVBoxLayout(&holder);
  page_.setParent(&holder);
  layout->addWidget(&page_);
  holder.show();
  platform().Script("Productos", MethodScript::Delayed(std::chrono::milliseconds(1000)));
  boxes_.AnswerQuestionsWith(true);
  ClickEnviar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Requests("Productos").empty(); }, kRunLimitMs));
  boxes_.AnswerQuestionsWith(false);
  EXPECT_FALSE(holder.close());
  EXPECT_TRUE(holder.isVisible());
  boxes_.AnswerQuestionsWith(true);
  EXPECT_TRUE(holder.close());
  EXPECT_FALSE(page_.running());
  // A Qt parent deletes its children, so the page is detached before the holder is destroyed.
  page_.setParent(nullptr);  // the page is the fixture's
}

TEST_F(TfmCargaInicialTest, TheKeyboardReachesTheButtonAndTheMemo) {
  page_.show();
  page_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page_));
  Enviar()->setFocus();
  // Tab moves from the button to the memo, and Backtab moves back.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Memo());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), Enviar());
  // The '&' makes Alt+E the button's shortcut.
  EXPECT_EQ(Enviar()->text(), "&Enviar");
  EXPECT_TRUE(Memo()->isReadOnly());
  EXPECT_EQ(Memo()->accessibleName(), "Respuesta");
}

}  // namespace
}  // namespace tarv::configurator::initialload
