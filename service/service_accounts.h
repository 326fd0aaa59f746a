// The system account APITarvQorin runs under: created by "/INSTALL", owner of the program's folder.
#ifndef TARV_SERVICE_SERVICE_ACCOUNTS_H_
#define TARV_SERVICE_SERVICE_ACCOUNTS_H_

#include <filesystem>
#include <string>

namespace tarv::service {

// What the unit installer needs of the machine's accounts. The real one changes the machine; tests
// stand in for it.
class ServiceAccounts {
 public:
  virtual ~ServiceAccounts() = default;

  // Creates the system user `user`, with a group of the same name, no login shell and `home` as
  // its home (not created), unless the user exists. False with `error` set when it cannot.
  virtual bool EnsureSystemUser(const std::string& user, const std::filesystem::path& home,
                                std::string& error) = 0;

  // Gives the folder of `program` to `user` and its group, with the service's own entries in it
  // (IsOwnEntry) and the entries directly inside its own folders, and leaves its Conexion.ini, when
  // there is one, readable and writable by its owner alone. Links are changed themselves, never
  // followed; every other entry keeps its owner and mode. The folder must be one that
  // InstallFolderRefusal accepts. False with `error` set when it cannot.
  virtual bool HandOver(const std::filesystem::path& program, const std::string& user, std::string& error) = 0;
};

// The real accounts: the user database of the system, useradd (the environment variable
// TARV_USERADD names another program, for tests and packaging) and the file system.
class SystemAccounts : public ServiceAccounts {
 public:
  SystemAccounts();

  bool EnsureSystemUser(const std::string& user, const std::filesystem::path& home, std::string& error) override;
  bool HandOver(const std::filesystem::path& program, const std::string& user, std::string& error) override;

 private:
  std::string useradd_;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_SERVICE_ACCOUNTS_H_
