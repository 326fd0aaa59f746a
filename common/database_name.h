#pragma once

#include <string>
#include <string_view>

#include "platform/firebird/connection_params.h"

namespace tarv::connection {

// The keys of section CONEXION of Conexion.ini that find and open the company database.
struct ConexionIni {
  std::string lr;        // LR: "R" remote; anything else local
  std::string servidor;  // SERVIDOR
  std::string datos;     // DATOS: Microsip data folder, normally ending with a separator
  std::string empresa;   // EMPRESA: company database file name, with ".fdb"
  std::string usuario;   // USUARIO
  std::string passwd;    // PASSWD
};

// True only when LR is exactly "R".
bool IsRemote(const ConexionIni& ini);

// The name the client library opens for the database file `path`: `server` + ":" + `path` when the
// database is reached through the network, `path` alone when it is local.
std::string DatabaseName(bool remote, std::string_view server, std::string_view path);

// How a database is reached: a remote name through the client library's own providers; a local one
// at the local server first, the embedded engine only when no server answers, so that a company
// database is never locked away from a running server.
fb::Providers ProvidersFor(bool remote);

// Company database name: SERVIDOR + ":" when remote, then DATOS and EMPRESA joined as they are.
std::string CompanyDatabaseName(const ConexionIni& ini);

// The REST server's users database: the same prefix, DATOS and "/System/Config.fdb".
std::string UsersDatabaseName(const ConexionIni& ini);

// Connection parameters of the company database: the name above, USUARIO, PASSWD, lc_ctype
// ISO8859_1; a local name goes to the local server first and to the embedded engine only when no
// server answers.
fb::ConnectionParams CompanyConnectionParams(const ConexionIni& ini);

// Connection parameters of the users database: its name, USUARIO and PASSWD only (no role, no
// character set), with the same choice of local or remote.
fb::ConnectionParams UsersConnectionParams(const ConexionIni& ini);

}  // namespace tarv::connection
