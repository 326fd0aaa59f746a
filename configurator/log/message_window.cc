/*
 * Builds the read-only message dialog: one plain-text editor fills the whole dialog with no
 * margins. MostrarTexto swaps the editor's whole content for the given UTF-8 text once DisplayText
 * has converted it.
 */
#include "configurator/log/message_window.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "platform/desktop/display_text.h"

namespace tarv::configurator {

MessageWindow::MessageWindow(QWidget* parent) : QDialog(parent), memo_(new QPlainTextEdit(this)) {
  setWindowTitle(QStringLiteral("Mensaje "));
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->setReadOnly(true);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setAccessibleName(QStringLiteral("Mensaje"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(memo_);
  resize(620, 380);
}

// Replaces instead of appending, so each call shows only the latest text.
void MessageWindow::MostrarTexto(std::string_view text) {
  memo_->setPlainText(desktop::DisplayText(text));
}

}  // namespace tarv::configurator
