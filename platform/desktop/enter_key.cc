#include "platform/desktop/enter_key.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace tarv::desktop {
namespace {

class EnterKeyFilter : public QObject {
 public:
  EnterKeyFilter(QWidget& widget, std::function<void()> action)
      : QObject(&widget), action_(std::move(action)) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    action_();  // the key goes no further: not to the widget, not to a dialog's default button
    return true;
  }

 private:
  std::function<void()> action_;
};

}  // namespace

void OnEnterKey(QWidget& widget, std::function<void()> action) {
  widget.installEventFilter(new EnterKeyFilter(widget, std::move(action)));
}

}  // namespace tarv::desktop
