#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/connection/company_chooser.h"
#include "configurator/connection/config_qx_file.h"
#include "configurator/connection/main_window_port.h"
#include "configurator/connection/microsip_connection.h"
#include "configurator/connection/microsip_users.h"
#include "platform/desktop/message_boxes.h"
#include "platform/firebird/attachment.h"
#include "platform/registry/registry.h"
#include "platform/status/result.h"

namespace tarv::connection {

// The Microsip login ("Bienvenido") without its window: the connection list, ConfigQX.ini, the
// users database, the company chooser, the company connection and the hand-over to the main window.
// Messages go through `boxes`; the password never reaches one.
class LoginController {
 public:
  // What the window does after "Aceptar".
  enum class Outcome {
    kLoggedIn,       // the main window took over: hide the login window
    kStay,           // stay as it is
    kStayFocusUser,  // a connect failed: put the focus on the user name
  };

  // The message shown when the registry lists no connection.
  static constexpr std::string_view kNoConnections = "No existen Conexiones!";

  // Every argument must outlive this object. `no_connections` is shown (as a plain message)
  // whenever the connection list of a readable registry file comes out empty; a registry file that
  // cannot be read (Registry::CheckReadable) is reported as an error instead.
  LoginController(registry::Registry& registry, ConfigQxFile& config_qx,
                  desktop::MessageBoxes& boxes, CompanyChooser& chooser,
                  MainWindowPort& main_window,
                  std::string no_connections = std::string(kNoConnections));

  // The window's creation: reads the connection list, then the last login from ConfigQX.ini
  // (selecting its connection when that position lies in the list, else the first), or creates the
  // file with the defaults. A file that cannot be read or written is reported and the defaults are
  // used.
  void Create();

  // ObtenerConexiones: reads the connection list again and selects its first connection.
  void ObtenerConexiones();

  const std::vector<std::string>& connections() const { return connections_; }
  // The selected connection's position; -1 when the list is empty.
  int selected() const { return selected_; }
  // Selects `position`; one outside the list is ignored.
  void Select(int position);
  // The user name the window starts with.
  const std::string& initial_user() const { return initial_user_; }

  // "Aceptar": connects the users database of the selected connection, lets the user choose a
  // company, connects it, checks the user in USUARIOS, writes ConfigQX.ini and hands the company to
  // the main window. Every failure has shown its message when this returns.
  Outcome Aceptar(const Credentials& login);

 private:
  // Conectar: leaves the chosen company connected in company_ (or nothing connected).
  Outcome Conectar(const Credentials& login);
  // The chooser's answer for the companies the user may open; kNoCompany when the user may open
  // none (after saying so). Fails when the users database cannot be read.
  Result<std::string> ChooseCompany(const Credentials& login);
  // The user's USUARIOS row, looked up once the company is connected; nullopt when there is none.
  // Fails when the users database cannot be read.
  Result<std::optional<MicrosipUser>> LookUpUser(const Credentials& login);
  // GrabarConexion.
  void GrabarConexion(const Credentials& login);
  void DisconnectAll();

  registry::Registry& registry_;
  ConfigQxFile& config_qx_;
  desktop::MessageBoxes& boxes_;
  CompanyChooser& chooser_;
  MainWindowPort& main_window_;
  const std::string no_connections_;

  std::vector<std::string> connections_;
  int selected_ = -1;
  std::string initial_user_ = "SYSDBA";

  fb::Attachment users_;  // System/Config.fdb; stays connected after a login
  std::unique_ptr<fb::Attachment>
      company_;  // the chosen company, until the main window takes it over
  std::string company_name_;
  std::string company_database_name_;
};

}  // namespace tarv::connection
