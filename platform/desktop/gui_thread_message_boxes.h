#pragma once

#include "platform/desktop/message_boxes.h"

namespace tarv::desktop {

// MessageBoxes for work that runs off the window's thread: a box asked for on another thread opens
// on the application's thread, and the call waits there for the person's answer. On the
// application's thread itself the call goes straight through. The application's event loop must run
// while work on another thread shows a box, unless the program has stopped showing them
// (StopShowing).
class GuiThreadMessageBoxes : public MessageBoxes {
 public:
  // `boxes` shows the boxes on the application's thread; it must outlive this object. A
  // QApplication (or QCoreApplication) must exist.
  explicit GuiThreadMessageBoxes(MessageBoxes& boxes);

  void Plain(std::string_view text) override;
  void Information(std::string_view text) override;
  void Error(std::string_view text) override;
  bool Confirm(std::string_view text) override;

  // From now on no box is shown and every question reads "No": for a program whose event loop has
  // ended (a signal ended it) while work on another thread still runs to its end. Called on the
  // application's thread, which is where the boxes would open.
  void StopShowing();

 private:
  MessageBoxes& boxes_;
  bool showing_ = true;  // read and written on the application's thread only
};

}  // namespace tarv::desktop
