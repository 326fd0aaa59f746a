#pragma once

#include <QDialog>
#include <string_view>

class QPlainTextEdit;

namespace tarv::configurator {

// The window "Mensaje " that shows one whole text, read-only, with a vertical scroll bar.
class MessageWindow : public QDialog {
 public:
  explicit MessageWindow(QWidget* parent = nullptr);

  // Replaces the text shown with `text` (UTF-8; "\r", "\r\n" and "\n" end lines).
  void MostrarTexto(std::string_view text);

 private:
  QPlainTextEdit* memo_;
};

}  // namespace tarv::configurator
