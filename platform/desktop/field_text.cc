#include "platform/desktop/field_text.h"

#include <QLineEdit>

namespace tarv::desktop {

void KeepTextIn(QLineEdit& edit, std::string& field) {
  // textChanged, not textEdited: the latter misses every change that does not come from the
  // keyboard.
  QObject::connect(&edit, &QLineEdit::textChanged, &edit,
                   [&field](const QString& text) { field = text.toStdString(); });
}

}  // namespace tarv::desktop
