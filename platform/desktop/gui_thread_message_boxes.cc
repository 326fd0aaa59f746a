/*
 * Wraps another MessageBoxes so that each box opens on the application's thread. Each call hands a
 * lambda to OnApplicationThread, which runs it at once or waits on a queued call. The lambda reads
 * showing_ before passing the text on.
 */
#include "platform/desktop/gui_thread_message_boxes.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <functional>

namespace tarv::desktop {
namespace {

// Runs `show` on the application's thread and returns once it has.
void OnApplicationThread(const std::function<void()>& show) {
  QCoreApplication* application = QCoreApplication::instance();
  if (QThread::currentThread() == application->thread()) {
    show();
    return;
  }
  // BlockingQueuedConnection waits until the application's thread has run `show`, which keeps the
  // by-reference captures of the callers' lambdas valid.
  QMetaObject::invokeMethod(application, show, Qt::BlockingQueuedConnection);
}

}  // namespace

GuiThreadMessageBoxes::GuiThreadMessageBoxes(MessageBoxes& boxes) : boxes_(boxes) {}

void GuiThreadMessageBoxes::Plain(std::string_view text) {
  OnApplicationThread([&] {
    if (showing_) boxes_.Plain(text);
  });
}

void GuiThreadMessageBoxes::Information(std::string_view text) {
  OnApplicationThread([&] {
    if (showing_) boxes_.Information(text);
  });
}

void GuiThreadMessageBoxes::Error(std::string_view text) {
  OnApplicationThread([&] {
    if (showing_) boxes_.Error(text);
  });
}

bool GuiThreadMessageBoxes::Confirm(std::string_view text) {
  bool yes = false;
  // With showing_ false the && skips the box, so the answer stays false ("No").
  OnApplicationThread([&] { yes = showing_ && boxes_.Confirm(text); });
  return yes;
}

void GuiThreadMessageBoxes::StopShowing() { showing_ = false; }

}  // namespace tarv::desktop
