#pragma once

#include <functional>

class QWidget;

namespace tarv::desktop {

// Once the next modal window is open and active (a dialog or message box other than the one open
// now, if any), runs `act` on it from inside its event loop: how a test answers a window that
// blocks the code under test. Gives up silently after ten seconds; the test then finds its
// expectations unmet.
void WhenModalOpens(std::function<void(QWidget& window)> act);

}  // namespace tarv::desktop
