#include "platform/desktop/testing/test_application.h"

#include <QApplication>
#include <QByteArray>

namespace tarv::desktop {

QApplication& TestApplication() {
  static QApplication* application = [] {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    // Never deleted: Qt's own statics may go before a static application would.
    return new QApplication(argc, argv);
  }();
  return *application;
}

}  // namespace tarv::desktop
