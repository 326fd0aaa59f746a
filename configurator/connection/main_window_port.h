#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/firebird/attachment.h"

namespace tarv::connection {

// A company opened by a successful login, handed to the main window.
struct OpenedCompany {
  std::unique_ptr<fb::Attachment>
      database;                 // connected to the company database, lc_ctype ISO8859_1
  std::string company;          // EMPRESAS.NOMBRE_CORTO chosen in the chooser
  std::string database_name;    // the name the database was opened with
  std::string user;             // the user name as typed
  std::int64_t usuario_id = 0;  // USUARIOS.USUARIO_ID; 0 for SYSDBA
  std::string usuario;          // USUARIOS.NOMBRE, or "SYSDBA"
};

// The texts the main window's status bar shows for an opened company.
struct StatusBarTexts {
  std::string connected;  // panel 0: "Conectado a << " + company + " >>"
  std::string user;       // panel 1: the user name as typed, upper-cased
  std::string hint;       // the bar's hint: the company database's name
};
StatusBarTexts StatusBarTextsFor(const OpenedCompany& company);

// The main window, as the login sees it: once a login succeeds, it takes over the opened company
// and shows itself; the login window then hides.
class MainWindowPort {
 public:
  virtual ~MainWindowPort() = default;
  virtual void TakeOver(OpenedCompany company) = 0;
};

}  // namespace tarv::connection
