/*
 * Sets up a Microsip installation for connection tests. It writes a registry file whose connection
 * entries point at the test company's data folder. It also provides a scripted company chooser and
 * a query that asks the server who the current session is.
 */
#include "tests/configurator/connection/microsip_installation.h"

#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"

namespace tarv::connection::testing {
namespace {

// Local and Remota share the company's folder, Remota through server localhost; Sin carpeta
// appends "no-existe/" to that folder, and Incompleta holds only an access type.
std::string RegistryText(const std::string& data_folder) {
  const std::string key = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\";
  return "Windows Registry Editor Version 5.00\n\n" + key +
         "Local]\n\"Tipo de acceso\"=dword:00000001\n\"Protocolo\"=dword:00000000\n" +
         "\"Directorio de datos\"=\"" + data_folder + "\"\n\"Nombre del servidor\"=\"\"\n\n" + key +
         "Remota]\n\"Tipo de acceso\"=dword:00000000\n\"Protocolo\"=dword:00000000\n" +
         "\"Directorio de datos\"=\"" + data_folder +
         "\"\n\"Nombre del servidor\"=\"localhost\"\n\n" + key +
         "Sin carpeta]\n\"Tipo de acceso\"=dword:00000001\n\"Protocolo\"=dword:00000000\n" +
         "\"Directorio de datos\"=\"" + data_folder +
         "no-existe/\"\n\"Nombre del servidor\"=\"\"\n\n" + key +
         "Incompleta]\n\"Tipo de acceso\"=dword:00000001\n";
}

}  // namespace

// Initialisers follow the header's member order, so folder is built before registry takes its
// path, and files before config_qx uses it.
MicrosipInstallation::MicrosipInstallation(const fixture::CompanyNames& names,
                                           ini::FileEncoding encoding)
    : company(names),
      registry(folder.PathOf("registry.reg")),
      config_qx(files, folder.path().string()) {
  // Written in the requested encoding, so whatever reads the file must handle that encoding.
  folder.Write("registry.reg",
               *ini::EncodeFile(RegistryText(company.data_folder_text()), encoding));
}

// Every offer is recorded before it is answered, even an empty list.
std::string ScriptedChooser::Choose(const std::vector<std::string>& companies) {
  offered.push_back(companies);
  if (answer) return answer(companies);
  return companies.empty() ? std::string() : companies.front();
}

std::vector<std::string> SessionFacts(fb::Attachment& database) {
  fb::Transaction transaction(database);
  transaction.Start();
  fb::Statement query(
      transaction,
      "SELECT CURRENT_USER AS USUARIO, CURRENT_ROLE AS ROL, C.RDB$CHARACTER_SET_NAME AS JUEGO "
      "FROM MON$ATTACHMENTS A JOIN RDB$CHARACTER_SETS C "
      "ON C.RDB$CHARACTER_SET_ID = A.MON$CHARACTER_SET_ID "
      "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION");
  std::vector<std::string> facts;
  // Only the first row is used; if the callback does not run, facts stays empty.
  fb::ReadFirstRow(query, [&](const fb::Statement& row) {
    facts = {row.GetText("USUARIO"), row.GetText("ROL"), row.GetText("JUEGO")};
  });
  return facts;
}

}  // namespace tarv::connection::testing
