#pragma once

#include <QDialog>

namespace tarv::configurator {

// TForm2, the about box: one picture, without a frame, centred on the screen; a click on it (or Esc)
// closes it.
class TForm2 : public QDialog {
 public:
  explicit TForm2(QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace tarv::configurator
