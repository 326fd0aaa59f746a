// The system account APITarvQorin runs under: created by "/INSTALL", and what it gets of the
// program's folder.
#ifndef TARV_SERVICE_INSTALL_SERVICE_ACCOUNTS_H_
#define TARV_SERVICE_INSTALL_SERVICE_ACCOUNTS_H_

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/status/status.h"
#include "service/install/install_folder.h"
#include "service/install/opened_folder.h"

namespace tarv::service {

// The system user the service runs as.
inline constexpr const char* kServiceUser = "api_tarv_qorin";

// kServiceUser, unless the environment variable TARV_SERVICE_USER names another account (tests and
// packaging use it).
std::string ServiceUserFromEnvironment();

// What the unit installer needs of the machine's accounts. The real one changes the machine; tests
// stand in for it.
class ServiceAccounts {
 public:
  virtual ~ServiceAccounts() = default;

  // Creates the system user `user`, with a group of the same name, no login shell and `home` as
  // its home (not created), unless the user exists. When it cannot, a failure (kind kFailed) whose
  // message says why, in Spanish, as the installer shows it.
  virtual Status EnsureSystemUser(const std::string& user, const std::filesystem::path& home) = 0;

  // The user `user` and its group, or nothing when there is no such user.
  virtual std::optional<ServiceOwner> LookUp(const std::string& user) = 0;
};

// The real accounts: the user database of the system and useradd (the environment variable
// TARV_USERADD names another program, for tests and packaging), which gets `time_limit` to end.
class SystemAccounts : public ServiceAccounts {
 public:
  static constexpr std::chrono::seconds kUseraddLimit{30};

  explicit SystemAccounts(std::chrono::milliseconds time_limit = kUseraddLimit);

  Status EnsureSystemUser(const std::string& user, const std::filesystem::path& home) override;
  std::optional<ServiceOwner> LookUp(const std::string& user) override;

 private:
  std::string useradd_;
  std::chrono::milliseconds time_limit_;
};

// Gives the service's user `owner` its part of the opened folder of the program `program` and
// leaves everything else there root's, as a package would:
//   - the folder: root's, the service's group, mode 1770 (the service's user creates its logs and
//     traces there, and the sticky bit keeps it from removing or renaming anything of root's);
//   - the program, instalar.sh and puerto.txt, and img with its pictures: root's, writable by root
//     alone;
//   - Conexion.ini: root's, readable by the service's group (0640), so the service reads it and
//     cannot replace it;
//   - js and the service's logs stay the service's, as they are.
// A name root runs or reads that the folder lacks is taken by root, since the service's user could
// make it afterwards: instalar.sh is written for the program, puerto.txt gets a port of 0 (no REST
// server) and img is made empty.
// The program, instalar.sh and puerto.txt must be ones that only root could have written (the
// wizard writes them anew): root runs them or decides by them, so one that another user owns, or
// that its mode or its access list lets another user write, stops the hand-over. A picture or a
// Conexion.ini that another user could have written (an earlier installation gave the service its
// files), or a Conexion.ini whose access list names someone else, is replaced by a copy of root's,
// since that user may still hold it open for writing; one larger than its reader takes (64 KiB for
// Conexion.ini, kServedFileLimit for a picture) stops the hand-over. A link, a file with other
// names, or anything but a file where one of these files should be stops it too, and is left as it
// is: the problem names it.
// The caller checks everything with CheckHandOver before it changes anything; while the entries
// change the folder is root's alone, so that the service's user can neither add nor rename anything
// meanwhile. Each entry is opened without following a link and changed through its descriptor.
// Should a problem still come up while they change, the folder gets back its owner, group and mode.
// A failure is the FolderFailure of what stopped it: kRefused for an entry that stops the
// hand-over, kFailed for a failure of the system.
Status HandOverFolder(const OpenedFolder& folder, std::string_view program,
                      const ServiceOwner& owner);

// Whether HandOverFolder would find nothing in the folder that stops it; changes nothing. With
// `written_anew`, the program, instalar.sh and puerto.txt are left out: the wizard replaces them.
Status CheckHandOver(const OpenedFolder& folder, std::string_view program,
                     bool written_anew = false);

}  // namespace tarv::service

#endif  // TARV_SERVICE_INSTALL_SERVICE_ACCOUNTS_H_
