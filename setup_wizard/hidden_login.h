// The Microsip login as the wizard has it: created, never shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "configurator/connection/company_chooser.h"
#include "configurator/connection/config_qx_file.h"
#include "configurator/connection/login_controller.h"
#include "configurator/connection/main_window_port.h"
#include "platform/desktop/message_boxes.h"
#include "platform/registry/registry.h"

namespace tarv::setup_wizard {

// The wizard creates the configurator's login so that it reads the Microsip connection list and
// keeps ConfigQX.ini beside the wizard, and needs at least one connection to go on. Nobody logs in
// through it: it is never shown, so it never asks for a company nor hands one over.
class HiddenLogin {
 public:
  // Shown, as a plain message, when the registry lists no connection.
  static constexpr std::string_view kNoConnections =
      "No existen Conexiones!\rSe recomienda ejecutar como administrador.";

  // Every argument must outlive this object.
  HiddenLogin(registry::Registry& registry, connection::ConfigQxFile& config_qx,
              desktop::MessageBoxes& boxes);

  // The login's creation: reads the connection list and ConfigQX.ini, creating the file with its
  // defaults when missing. True when the list holds a connection; otherwise kNoConnections has been
  // shown.
  bool Create();

 private:
  // What stands in for the windows a shown login would use.
  class NeverChooses : public connection::CompanyChooser {
   public:
    std::string Choose(const std::vector<std::string>& companies) override;
  };
  class NeverHandsOver : public connection::MainWindowPort {
   public:
    void TakeOver(connection::OpenedCompany company) override;
  };

  NeverChooses chooser_;
  NeverHandsOver hand_over_;
  connection::LoginController login_;
};

}  // namespace tarv::setup_wizard
