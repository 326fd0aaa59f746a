/*
 * A bare main window with an empty central widget. It receives the opened company from the login
 * through TakeOver and keeps it. It fills its two status-bar labels and the bar's tool tip from
 * StatusBarTextsFor, then centres and shows itself.
 */
#include "configurator/main_window/placeholder_main_window.h"

#include <QLabel>
#include <QStatusBar>
#include <QWidget>

#include "platform/desktop/window_frame.h"

namespace tarv::configurator {

PlaceholderMainWindow::PlaceholderMainWindow(QWidget* parent)
    : QMainWindow(parent), connected_(new QLabel(this)), user_(new QLabel(this)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Tarv Configurador   V2.02.07"));
  setCentralWidget(new QWidget(this));
  connected_->setObjectName(QStringLiteral("StatusPanel0"));
  user_->setObjectName(QStringLiteral("StatusPanel1"));
  connected_->setMinimumWidth(215);
  statusBar()->addWidget(connected_);
  // Stretch 1 lets the user label take the bar's remaining width, while the company label keeps at
  // least 215 pixels.
  statusBar()->addWidget(user_, 1);
  resize(871, 577);
}

void PlaceholderMainWindow::TakeOver(connection::OpenedCompany company) {
  // The texts below are derived from the stored member, so the move has to come first; the
  // argument is empty afterwards.
  company_ = std::move(company);
  const connection::StatusBarTexts texts = connection::StatusBarTextsFor(company_);
  connected_->setText(QString::fromStdString(texts.connected));
  user_->setText(QString::fromStdString(texts.user));
  statusBar()->setToolTip(QString::fromStdString(texts.hint));
  desktop::CentreOnScreen(*this);
  show();
}

}  // namespace tarv::configurator
