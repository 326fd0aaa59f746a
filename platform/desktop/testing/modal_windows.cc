#include "platform/desktop/testing/modal_windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tarv::desktop {

void WhenModalOpens(std::function<void(QWidget& window)> act) {
  constexpr int kPatienceMs = 10000;
  const QPointer<QWidget> open_now = QApplication::activeModalWidget();
  auto* timer = new QTimer;
  auto* waited = new QElapsedTimer;
  waited->start();
  QObject::connect(timer, &QTimer::timeout, [timer, waited, open_now, act = std::move(act)] {
    QWidget* modal = QApplication::activeModalWidget();
    // Keys go where a person's would only once the window is active and its focus is set.
    const bool opened = modal != nullptr && modal != open_now.data() && modal->isVisible() &&
                        modal->isActiveWindow();
    if (!opened && waited->elapsed() < kPatienceMs) return;
    timer->stop();
    timer->deleteLater();
    delete waited;
    if (opened) act(*modal);
  });
  timer->start(5);
}

}  // namespace tarv::desktop
