#pragma once

#include <QDialog>

namespace tarv::configurator {

// The about box ("Información"): one picture, without a frame, centred on the screen; a click on it
// (or Esc) closes it.
class AboutBox : public QDialog {
 public:
  explicit AboutBox(QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace tarv::configurator
