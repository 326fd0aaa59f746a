#pragma once

class QApplication;

namespace tarv::desktop {

// The QApplication of a test program, made on first use. Windows need no screen: unless the
// environment names a platform (QT_QPA_PLATFORM), Qt's "offscreen" platform is used. The
// application lives until the program ends.
QApplication& TestApplication();

}  // namespace tarv::desktop
