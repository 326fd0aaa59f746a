#pragma once

#include <QMainWindow>

#include "configurator/connection/main_window_port.h"

class QLabel;

namespace tarv::configurator {

// The configurator's main window until its pages exist: it takes over the company that the login
// opened and shows it in its status bar (company and user in two panels, the database's name as the
// bar's hint).
class PlaceholderMainWindow : public QMainWindow, public connection::MainWindowPort {
 public:
  explicit PlaceholderMainWindow(QWidget* parent = nullptr);

  void TakeOver(connection::OpenedCompany company) override;

  // The company taken over; its database is null before TakeOver.
  const connection::OpenedCompany& company() const { return company_; }

 private:
  connection::OpenedCompany company_;
  QLabel* connected_;
  QLabel* user_;
};

}  // namespace tarv::configurator
