// The page's logic without widgets: the question, the run off the caller's thread, the closing
// hand-shake.
#include "configurator/initialload/carga_inicial_controller.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "configurator/initialload/initial_load.h"
#include "platform/desktop/testing/recording_message_boxes.h"
#include "platform/https/curl_https_client.h"
#include "tests/configurator/initialload/load_fixture.h"

namespace tarv::configurator::initialload {
namespace {

using desktop::MessageKind;
using desktop::RecordedMessage;
using sorvel::MethodScript;
using ::testing::ElementsAre;

// Records a run's reports and the threads they come from.
class RecordingListener : public CargaInicialController::Listener {
 public:
  // Forwards the line to `report` first, which takes its own lock, and then records the caller's
  // thread under this listener's mutex. A test compares that id with its own thread to show the
  // run reported from elsewhere.
  void RegistraLog(std::string_view log) override {
    report.RegistraLog(log);
    std::lock_guard lock(mutex_);
    thread_ = std::this_thread::get_id();
  }
  // Only forwards the step; unlike `RegistraLog`, it records no thread.
  void Progress(std::string_view upload, long sent, long to_send) override {
    report.Progress(upload, sent, to_send);
  }
  // Counts calls, so a test can tell a run that ended exactly once (1) from one that never started
  // (0).
  void RunEnded() override {
    std::lock_guard lock(mutex_);
    ++ended_;
  }

  int ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
  }
  std::thread::id thread() const {
    std::lock_guard lock(mutex_);
    return thread_;
  }

  // Holds every line and progress step of the run; `lines()` returns a copy taken under the
  // report's own lock.
  RecordingReport report;

 private:
  // Mutable so the const getters `ended()` and `thread()` can lock it.
  mutable std::mutex mutex_;
  int ended_ = 0;
  std::thread::id thread_;
};

class ControllerTest : public InitialLoadTest {
 protected:
  // Members are built in declaration order, so `company_`, `boxes_` and `listener_` exist before
  // `controller_` is given them. The factory builds each run's `CurlHttpsClient` with the stop
  // token it receives, so the token the controller passes ends up inside the client.
  ControllerTest()
      : company_(company().CompanyAsSysdba()),
        controller_(
            company_, boxes_,
            [](std::stop_token stop) {
              return std::make_unique<https::CurlHttpsClient>(InitialLoadClientSettings(),
                                                              std::move(stop));
            },
            listener_) {}

  fb::Attachment company_;
  desktop::RecordingMessageBoxes boxes_;
  RecordingListener listener_;
  // Declared last, so it is destroyed first, before the attachment, boxes and listener it holds.
  CargaInicialController controller_;
};

// The confirmation `Enviar` shows before a run. Tests compare the whole list of shown messages, so
// any extra message fails them.
const RecordedMessage kSendQuestion{MessageKind::kConfirmation, "¿Desea enviar información?"};
const RecordedMessage kStopQuestion{MessageKind::kConfirmation,
                                    CargaInicialController::kStopQuestion};

// A "no" answer returns false, starts no run, sends nothing to the platform and never calls
// `RunEnded`. `WaitForRunEnd` still returns.
TEST_F(ControllerTest, AnsweringNoSendsNothing) {
  boxes_.AnswerQuestionsWith(false);
  EXPECT_FALSE(controller_.Enviar());
  EXPECT_FALSE(controller_.running());
  EXPECT_THAT(boxes_.messages(), ElementsAre(kSendQuestion));
  controller_.WaitForRunEnd();
  EXPECT_TRUE(platform().Requests().empty());
  EXPECT_EQ(listener_.ended(), 0);
}

// `running()` is already true when `Enviar` returns, and false after `WaitForRunEnd`. The log came
// from a thread other than this one, and the last line is the success line.
TEST_F(ControllerTest, AnsweringYesRunsTheLoadOffTheCallersThreadToItsEnd) {
  boxes_.AnswerQuestionsWith(true);
  ASSERT_TRUE(controller_.Enviar());
  EXPECT_TRUE(controller_.running());
  controller_.WaitForRunEnd();
  EXPECT_FALSE(controller_.running());
  EXPECT_EQ(listener_.ended(), 1);
  EXPECT_NE(listener_.thread(), std::this_thread::get_id());
  EXPECT_EQ(listener_.report.lines().back(), "El proceso término correctamente.");
  EXPECT_EQ(Requests("Productos_kit").size(), 1u);
}

TEST_F(ControllerTest, WhileARunGoesSendingAsksNothing) {
  boxes_.AnswerQuestionsWith(true);
  // Holds the reply to `ConsultarVersion` for 500 ms, so the run is still going when `Enviar` is
  // called again.
  platform().Script("ConsultarVersion", MethodScript::Delayed(std::chrono::milliseconds(500)));
  ASSERT_TRUE(controller_.Enviar());
  // A second `Enviar` during a run returns false without showing the question again.
  EXPECT_FALSE(controller_.Enviar());
  EXPECT_THAT(boxes_.messages(), ElementsAre(kSendQuestion));
  controller_.WaitForRunEnd();
}

TEST_F(ControllerTest, ClosingDuringARunAnsweredNoKeepsTheRunGoing) {
  boxes_.AnswerQuestionsWith(true);
  platform().Script("ConsultarVersion", MethodScript::Delayed(std::chrono::milliseconds(500)));
  ASSERT_TRUE(controller_.Enviar());
  // Changing the answer only after the run has started makes the stop question get "no", while the
  // send question already got "yes".
  boxes_.AnswerQuestionsWith(false);
  EXPECT_FALSE(controller_.CloseQuery());
  EXPECT_FALSE(controller_.cerrando());
  // `CloseQuery` asks the stop question here because a run is going; "no" refuses the close and
  // leaves `cerrando()` false.
  EXPECT_THAT(boxes_.messages(), ElementsAre(kSendQuestion, kStopQuestion));
  controller_.WaitForRunEnd();
  EXPECT_EQ(listener_.report.lines().back(), "El proceso término correctamente.");
}

TEST_F(ControllerTest, ClosingDuringARunAnsweredYesEndsThePostInProgressAtOnceWithoutAnErrorLine) {
  // With no customers and blocks of three rows, the articles go out as the posts checked below:
  // items 1, 2, 3 and then 3, 4, 5.
  NoCustomers();
  SetPrefer("Num_Reg", "3");
  std::promise<void> second_block;
  std::promise<void> release;
  // The hook captures its own copy of the shared future, so it can wait on it from the platform's
  // thread.
  std::shared_future<void> released = release.get_future().share();
  // Atomic because the hook runs on the platform's thread, not the test's.
  std::atomic<int> posted{0};
  platform().Script("Productos",
                    MethodScript::WithHook([&, released](const sorvel::RecordedRequest&) {
                      // Only the second post is held; the first returns at once.
                      if (++posted != 2) return;
                      second_block.set_value();
                      // The second block's reply would take a minute.
                      released.wait_for(std::chrono::seconds(60));
                    }));
  boxes_.AnswerQuestionsWith(true);
  ASSERT_TRUE(controller_.Enviar());
  // Waits until the second post is in flight, so the close lands in the middle of it.
  second_block.get_future().wait();
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_TRUE(controller_.CloseQuery());
  EXPECT_TRUE(controller_.cerrando());
  controller_.WaitForRunEnd();
  // Less than 3 s, against a reply held for up to 60 s, shows the post in progress was ended
  // rather than awaited.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(3));
  // Lets the held hook return, so the platform's thread is not left waiting after the run.
  release.set_value();
  EXPECT_THAT(Blocks("Productos"), ElementsAre(ElementsAre(1, 2, 3), ElementsAre(3, 4, 5)));
  EXPECT_EQ(listener_.report.lines().back(),
            "El bloque 1 de envió de artículos término correctamente.");
  // The second block goes again on the next run.
  EXPECT_EQ(ResumePoint("ARTICULOS"), 3);
  // The run stopped before reaching kits, so none was sent.
  EXPECT_TRUE(Requests("Productos_kit").empty());
}

// Without a run, `CloseQuery` allows the close at once, asks nothing and sets `cerrando()`.
// `FormShow` clears the flag for the page shown again.
TEST_F(ControllerTest, ClosingWithoutARunAsksNothingAndShowingAgainClearsTheFlag) {
  EXPECT_TRUE(controller_.CloseQuery());
  EXPECT_TRUE(controller_.cerrando());
  EXPECT_TRUE(boxes_.messages().empty());
  controller_.FormShow();
  EXPECT_FALSE(controller_.cerrando());
}

}  // namespace
}  // namespace tarv::configurator::initialload
