#pragma once

#include "platform/desktop/message_boxes.h"

namespace tarv::desktop {

// MessageBoxes as Qt message boxes, over the window that is active when a box opens (centred on the
// screen when none is), with the ordinary arrow cursor even while the window waits for work. Plain
// boxes carry the application's name (QCoreApplication::applicationName, e.g. "Tarv -
// Configurador") as caption; the others "Información", "Error" or "Confirmación". A QApplication
// must exist.
class QtMessageBoxes : public MessageBoxes {
 public:
  void Plain(std::string_view text) override;
  void Information(std::string_view text) override;
  void Error(std::string_view text) override;
  bool Confirm(std::string_view text) override;
};

}  // namespace tarv::desktop
