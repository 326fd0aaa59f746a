/*
 * Tests three message-box implementations. RecordingMessageBoxes keeps each call's kind and text
 * and answers Confirm with the value last given to AnswerQuestionsWith. QtMessageBoxes shows real
 * QMessageBox windows, which WhenBoxOpens inspects and dismisses from inside their modal loop.
 * GuiThreadMessageBoxes passes each call made on another thread to the application's thread, where
 * the wrapped boxes show it, and after StopShowing shows nothing. The thread tests pump the
 * application's events on the test thread while a worker thread asks for boxes.
 */
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/gui_thread_message_boxes.h"
#include "platform/desktop/qt_message_boxes.h"
#include "platform/desktop/testing/modal_windows.h"
#include "platform/desktop/testing/qt_printers.h"
#include "platform/desktop/testing/recording_message_boxes.h"
#include "platform/desktop/testing/test_application.h"

namespace tarv::desktop {
namespace {

TEST(RecordingMessageBoxesTest, RecordsEveryMessageInOrderAndAnswersAsSet) {
  RecordingMessageBoxes boxes;
  boxes.Plain("No existen Conexiones!");
  boxes.Information("Uno\rDos");
  // No answer has been set yet, so Confirm answers false; the confirmation is still recorded like
  // every other call.
  EXPECT_FALSE(boxes.Confirm("¿Seguro?"));
  boxes.AnswerQuestionsWith(true);
  EXPECT_TRUE(boxes.Confirm("¿De verdad?"));
  boxes.Error("Falló.");
  boxes.AnswerQuestionsWith(false);
  EXPECT_FALSE(boxes.Confirm("¿Otra vez?"));

  const std::vector<RecordedMessage> expected = {
      {MessageKind::kPlain, "No existen Conexiones!"},
      {MessageKind::kInformation, "Uno\rDos"},
      {MessageKind::kConfirmation, "¿Seguro?"},
      {MessageKind::kConfirmation, "¿De verdad?"},
      {MessageKind::kError, "Falló."},
      {MessageKind::kConfirmation, "¿Otra vez?"},
  };
  EXPECT_EQ(boxes.messages(), expected);
  boxes.Clear();
  EXPECT_TRUE(boxes.messages().empty());
}

// What a person saw in one box.
struct SeenBox {
  // The box's width in pixels when it opened, checked against the width of its caption.
  int width = 0;
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // Sorted texts, so the comparison does not depend on the order the style lays the buttons out
  // in.
  QStringList buttons;
  QString default_button;
};

// Once the next modal box opens, records what it shows and closes it with `close`.
SeenBox WhenBoxOpens(const std::function<void(QMessageBox&)>& close,
                     const std::function<void()>& open) {
  SeenBox seen;
  bool found = false;
  // The handler runs for each modal window that opens; any that is not a QMessageBox is passed
  // over.
  WhenModalOpens([&](QWidget& window) {
    auto* box = qobject_cast<QMessageBox*>(&window);
    if (box == nullptr) return;
    found = true;
    seen.width = box->width();
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
    seen.buttons.sort();
    if (box->defaultButton() != nullptr) seen.default_button = box->defaultButton()->text();
    close(*box);
  });
  // open blocks in the box's modal loop until `close` ends it; if no box ever opened, found stays
  // false and the test is marked failed.
  open();
  EXPECT_TRUE(found) << "no message box opened";
  return seen;
}

// Clicks the button whose text matches exactly, mnemonic ampersand included; when none matches it
// records a failure.
void ClickButton(QMessageBox& box, const QString& text) {
  for (QAbstractButton* button : box.buttons()) {
    if (button->text() == text) {
      button->click();
      return;
    }
  }
  ADD_FAILURE() << "no button " << text.toStdString();
}

class QtMessageBoxesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    // The plain box's caption is the application's name, which the tests below expect.
    QCoreApplication::setApplicationName(QStringLiteral("Tarv - Configurador"));
  }
  QtMessageBoxes boxes_;
};

TEST_F(QtMessageBoxesTest, BoxesWithOneButtonShowTheirKindAndBreakLinesAtCarriageReturns) {
  const struct {
    std::function<void(QtMessageBoxes&, std::string_view)> show;
    QString caption;
    QMessageBox::Icon icon;
  } kinds[] = {
      {[](QtMessageBoxes& b, std::string_view t) { b.Plain(t); }, "Tarv - Configurador",
       QMessageBox::NoIcon},
      {[](QtMessageBoxes& b, std::string_view t) { b.Information(t); }, "Información",
       QMessageBox::Information},
      {[](QtMessageBoxes& b, std::string_view t) { b.Error(t); }, "Error", QMessageBox::Critical},
  };
  for (const auto& kind : kinds) {
    const SeenBox seen = WhenBoxOpens(
        [](QMessageBox& box) { ClickButton(box, "Aceptar"); },
        [&] { kind.show(boxes_, "No es posible cargar la librería. \rIntente\r\notra vez."); });
    EXPECT_EQ(seen.caption, kind.caption);
    EXPECT_EQ(seen.icon, kind.icon) << kind.caption.toStdString();
    EXPECT_EQ(seen.text,
              QString::fromUtf8("No es posible cargar la librería. \nIntente\notra vez."));
    EXPECT_EQ(seen.buttons, QStringList{"Aceptar"});
  }
}

TEST_F(QtMessageBoxesTest, AShortMessageLeavesRoomForTheWholeCaption) {
  const struct {
    std::function<void(QtMessageBoxes&)> show;
    QString caption;
  } kinds[] = {
      {[](QtMessageBoxes& b) { b.Plain("Ok."); }, "Tarv - Configurador"},
      {[](QtMessageBoxes& b) { b.Information("Ok."); }, "Información"},
  };
  for (const auto& kind : kinds) {
    const SeenBox seen = WhenBoxOpens([](QMessageBox& box) { ClickButton(box, "Aceptar"); },
                                      [&] { kind.show(boxes_); });
    // For example, a caption 150 pixels wide in bold needs a box at least 150 + 96 = 246 pixels
    // wide.
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The caption in a bold title font, beside the title bar's icon and three buttons of at least
    // 24 pixels.
    EXPECT_GE(seen.width, QFontMetrics(bold).horizontalAdvance(kind.caption) + 4 * 24)
        << kind.caption.toStdString();
  }
}

// Escape rejects the box and counts as No; Enter clicks the default button, which must be Sí, and
// so confirms.
TEST_F(QtMessageBoxesTest, QuestionsOfferSiAndNoAndOnlySiConfirms) {
  const struct {
    const char* how;
    std::function<void(QMessageBox&)> close;
    bool confirmed;
  } answers[] = {
      {"Sí", [](QMessageBox& box) { ClickButton(box, "&Sí"); }, true},
      {"No", [](QMessageBox& box) { ClickButton(box, "&No"); }, false},
      {"Escape", [](QMessageBox& box) { box.reject(); }, false},
      {"Enter", [](QMessageBox& box) { box.defaultButton()->click(); }, true},
  };
  for (const auto& answer : answers) {
    // Starts opposite to the expected answer, so a Confirm that never assigns is caught.
    bool confirmed = !answer.confirmed;
    const SeenBox seen = WhenBoxOpens(answer.close, [&] {
      confirmed = boxes_.Confirm("¿Esta seguro que desea salir de la aplicación?");
    });
    EXPECT_EQ(confirmed, answer.confirmed) << answer.how;
    EXPECT_EQ(seen.caption, "Confirmación");
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.text, QString::fromUtf8("¿Esta seguro que desea salir de la aplicación?"));
    // Sorted, so &No comes before &Sí whatever the layout.
    EXPECT_EQ(seen.buttons, (QStringList{"&No", "&Sí"}));
    EXPECT_EQ(seen.default_button, "&Sí");
  }
}

// Recorded boxes that also note the thread each box was shown on.
class ThreadNotingBoxes : public RecordingMessageBoxes {
 public:
  void Information(std::string_view text) override {
    // Noted before delegating, so threads[i] belongs to messages()[i].
    threads.push_back(QThread::currentThread());
    RecordingMessageBoxes::Information(text);
  }
  bool Confirm(std::string_view text) override {
    threads.push_back(QThread::currentThread());
    return RecordingMessageBoxes::Confirm(text);
  }
  std::vector<QThread*> threads;
};

// Runs `work` on a thread of its own while this thread handles the application's events, for at
// most 10 seconds. True when the work ended in that time; the thread is joined either way.
bool RunOnAnotherThreadPumpingEvents(const std::function<void()>& work) {
  // Atomic because the worker writes it while this thread reads it.
  std::atomic<bool> done = false;
  std::thread worker([&] {
    work();
    done = true;
  });
  QElapsedTimer waited;
  waited.start();
  while (!done && waited.elapsed() < 10000) {
    // Boxes asked for on the worker are shown on this thread, so the worker's calls can only
    // return while this thread handles events.
    QCoreApplication::processEvents();
    // Sleeps a millisecond between passes instead of spinning.
    QThread::msleep(1);
  }
  // Joined even after the 10000 ms limit, so the references the lambda captured never outlive this
  // frame.
  worker.join();
  return done;
}

TEST(GuiThreadMessageBoxesTest, BoxesAskedForOnAnotherThreadOpenOnTheApplicationsThread) {
  QApplication& application = TestApplication();
  ThreadNotingBoxes shown;
  shown.AnswerQuestionsWith(true);
  GuiThreadMessageBoxes boxes(shown);

  bool answer = false;
  ASSERT_TRUE(RunOnAnotherThreadPumpingEvents([&] {
    boxes.Information("Desde el trabajo");
    answer = boxes.Confirm("¿Seguimos?");
  }));
  // On the application's thread itself, the box is shown straight away.
  boxes.Information("Desde la ventana");

  EXPECT_TRUE(answer);
  EXPECT_EQ(shown.messages(),
            (std::vector<RecordedMessage>{{MessageKind::kInformation, "Desde el trabajo"},
                                          {MessageKind::kConfirmation, "¿Seguimos?"},
                                          {MessageKind::kInformation, "Desde la ventana"}}));
  // All three calls, two from the worker and one from this thread, ran on the application's
  // thread.
  EXPECT_EQ(shown.threads, std::vector<QThread*>(3, application.thread()));
}

TEST(GuiThreadMessageBoxesTest, OnceStoppedWorkOnAnotherThreadGoesOnWithoutBoxes) {
  TestApplication();
  RecordingMessageBoxes shown;
  shown.AnswerQuestionsWith(true);
  GuiThreadMessageBoxes boxes(shown);
  // Stopped before any call, so the worker's calls are neither shown nor recorded.
  boxes.StopShowing();

  // Starts true, so the false expected below can only come from Confirm.
  bool answer = true;
  ASSERT_TRUE(RunOnAnotherThreadPumpingEvents([&] {
    boxes.Error("Desde el trabajo");
    answer = boxes.Confirm("¿Seguimos?");
  }));
  EXPECT_FALSE(answer);
  EXPECT_TRUE(shown.messages().empty());
}

}  // namespace
}  // namespace tarv::desktop
