#include "service/install/service_accounts.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <vector>

#include "common/conexion_ini.h"
#include "common/served_file_limit.h"
#include "service/install/folder_acl.h"
#include "service/install/install_script.h"
#include "service/install/run_program.h"

namespace tarv::service {
namespace {

constexpr mode_t kRootsFolder = 0755;
constexpr mode_t kServicesFolder = 01770;
constexpr mode_t kConexionIni = 0640;
constexpr mode_t kScriptMode = 0755;
constexpr mode_t kPortFileMode = 0644;
// What stays of a root's file's mode: nobody but root may write it, and it runs as whoever runs it.
constexpr mode_t kRootsFileBits = 0755;
// Write permission for the group and for everybody else.
constexpr mode_t kOthersMayWrite = S_IWGRP | S_IWOTH;

constexpr std::string_view kPortFile = "puerto.txt";
constexpr std::string_view kPictures = "img";
constexpr std::string_view kConexionIniName = "Conexion.ini";
// What puerto.txt holds when "/INSTALL" finds none: a port of 0, which starts no REST server, as a
// missing file would not, but leaves no name for another user to take.
constexpr std::string_view kNoPort = "0\r\n";

// What becomes of a file of the folder that another user could have written.
enum class Others {
  kRefused,  // root runs it or decides by it: what another user wrote stays out
  kCopied,   // a copy of root's takes its name, since its owner may still hold it open for writing
};

// How root takes a file of the folder as its own.
struct FileRule {
  Others others;
  gid_t group = 0;
  std::optional<mode_t> mode = std::nullopt;  // by default the file's own, writable by root alone
  // The most root copies of a file another user could have written: what its reader takes.
  std::size_t copy_limit = 0;
  // Whether a file whose access list names anyone else is copied too: one the service's group
  // alone may read.
  bool private_readers = false;
};

// How another user could have written the opened `file`, as a refusal (kOthersFile); OK when only
// root could.
Status WrittenByOthers(const OpenedFile& file) {
  FolderProblem problem{.kind = FolderProblem::Kind::kOthersFile, .path = file.path};
  if (file.info.st_uid != 0) {
    problem.written_by = FolderProblem::WrittenBy::kOwner;
    problem.owner = file.info.st_uid;
    return FolderFailure(std::move(problem));
  }
  if ((file.info.st_mode & kOthersMayWrite) != 0) {
    problem.written_by = FolderProblem::WrittenBy::kMode;
    problem.mode = static_cast<mode_t>(file.info.st_mode & 07777);
    return FolderFailure(std::move(problem));
  }
  const std::optional<std::vector<AclEntry>> entries = ReadAcl(file.fd.get(), AclKind::kAccess);
  if (!entries) {
    return FolderFailure({.kind = FolderProblem::Kind::kSystem,
                          .path = file.path,
                          .action = FolderProblem::Action::kRead,
                          .error = errno});
  }
  for (const AclEntry& entry : *entries) {
    if (!LetsOthersWrite(entry)) continue;
    problem.written_by = FolderProblem::WrittenBy::kAcl;
    problem.acl_entry = Described(entry);
    return FolderFailure(std::move(problem));
  }
  return Status::OK();
}

// Whether the access list of the opened `file` names anyone but root.
bool NamesOthers(const OpenedFile& file) {
  const std::optional<std::vector<AclEntry>> entries = ReadAcl(file.fd.get(), AclKind::kAccess);
  if (!entries) return true;  // a list that cannot be read is left behind with the file
  for (const AclEntry& entry : *entries) {
    if (NamesOther(entry)) return true;
  }
  return false;
}

// Leaves the file `name` of `folder` root's as `rule` says; with `change` false, only checks that
// it could, changing nothing. Nothing to do when there is no such file.
Status TakeFile(const OpenedFolder& folder, std::string_view name, const FileRule& rule,
                bool change) {
  OpenedFile file;
  if (Status opened = folder.OpenFile(name, file); !opened.ok()) {
    return IsFolderProblem(opened, FolderProblem::Kind::kMissing) ? Status::OK() : opened;
  }
  const mode_t target = rule.mode.value_or(file.info.st_mode & kRootsFileBits);
  const Status others = WrittenByOthers(file);
  const bool written_by_others = IsFolderProblem(others, FolderProblem::Kind::kOthersFile);
  if (!others.ok() && !written_by_others) return others;
  if (written_by_others || (rule.private_readers && NamesOthers(file))) {
    if (rule.others == Others::kRefused && written_by_others) return others;
    if (static_cast<std::size_t>(file.info.st_size) > rule.copy_limit) {
      return FolderFailure(
          {.kind = FolderProblem::Kind::kTooLarge, .path = file.path, .limit = rule.copy_limit});
    }
    if (!change) return Status::OK();
    const auto copy = [&](int to) {
      return CopyContents(file.fd.get(), file.path, to, file.path, rule.copy_limit);
    };
    if (Status copied = folder.Replace(name, target, copy); !copied.ok()) return copied;
    if (Status reopened = folder.OpenFile(name, file); !reopened.ok()) return reopened;
  }
  if (!change) return Status::OK();
  return OpenedFolder::SetFile(file, 0, rule.group, target);
}

// Leaves the pictures' folder and every picture in it root's; with `change` false, only checks
// that it could.
Status TakePictures(const OpenedFolder& folder, bool change) {
  OpenedFolder pictures;
  if (Status opened = folder.OpenFolder(kPictures, false, pictures); !opened.ok()) {
    return IsFolderProblem(opened, FolderProblem::Kind::kMissing) ? Status::OK() : opened;
  }
  if (change) {
    if (Status set = pictures.Set(0, 0, kRootsFolder); !set.ok()) return set;
  }
  std::vector<std::string> names;
  if (Status listed = pictures.Names(names); !listed.ok()) return listed;
  const FileRule picture{.others = Others::kCopied, .copy_limit = kServedFileLimit};
  for (const std::string& name : names) {
    if (Status taken = TakeFile(pictures, name, picture, change); !taken.ok()) return taken;
  }
  return Status::OK();
}

// Leaves every entry of the folder that root runs or reads root's (see HandOverFolder); with
// `change` false, only checks that it could.
Status TakeEntries(const OpenedFolder& folder, std::string_view program, const ServiceOwner& owner,
                   bool change, bool written_anew = false) {
  const FileRule roots{.others = Others::kRefused};
  for (const std::string_view name : {program, kInstallScript, kPortFile}) {
    if (written_anew) break;
    if (Status taken = TakeFile(folder, name, roots, change); !taken.ok()) return taken;
  }
  if (Status taken = TakePictures(folder, change); !taken.ok()) return taken;
  const FileRule conexion_ini{.others = Others::kCopied,
                              .group = owner.gid,
                              .mode = kConexionIni,
                              .copy_limit = connection::kConexionIniMaxBytes,
                              .private_readers = true};
  return TakeFile(folder, kConexionIniName, conexion_ini, change);
}

// Puts root's own in place of each name root runs or reads that the folder lacks, so that the
// service's user cannot make it: instalar.sh for `program`, puerto.txt without a port, and an empty
// pictures' folder.
Status FillMissingNames(const OpenedFolder& folder, std::string_view program) {
  const std::string script = InstallScriptText(folder.PathOf(program));
  const auto write = [&](std::string_view name, std::string_view text) {
    return [&folder, name, text](int fd) { return WriteAll(fd, text, folder.PathOf(name)); };
  };
  if (Status written =
          folder.Replace(kInstallScript, kScriptMode, write(kInstallScript, script), true);
      !written.ok()) {
    return written;
  }
  if (Status written = folder.Replace(kPortFile, kPortFileMode, write(kPortFile, kNoPort), true);
      !written.ok()) {
    return written;
  }
  // Made only when missing: whatever has the name was checked and taken already.
  if (mkdirat(folder.fd(), std::string(kPictures).c_str(), kRootsFolder) != 0) {
    if (errno == EEXIST) return Status::OK();
    return FolderFailure({.kind = FolderProblem::Kind::kSystem,
                          .path = folder.PathOf(kPictures),
                          .action = FolderProblem::Action::kCreate,
                          .error = errno});
  }
  OpenedFolder pictures;
  if (Status opened = folder.OpenFolder(kPictures, false, pictures); !opened.ok()) return opened;
  return pictures.Set(0, 0, kRootsFolder);
}

}  // namespace

std::string ServiceUserFromEnvironment() {
  const char* user = std::getenv("TARV_SERVICE_USER");
  return user != nullptr && *user != '\0' ? user : kServiceUser;
}

SystemAccounts::SystemAccounts(std::chrono::milliseconds time_limit) : time_limit_(time_limit) {
  const char* useradd = std::getenv("TARV_USERADD");
  useradd_ = useradd != nullptr && *useradd != '\0' ? useradd : "useradd";
}

Status SystemAccounts::EnsureSystemUser(const std::string& user,
                                        const std::filesystem::path& home) {
  if (LookUp(user)) return Status::OK();
  svcctl::SteadyWaitClock clock;
  ProgramCall call;
  call.program = useradd_;
  call.arguments = {"--system",    "--user-group", "--no-create-home",  "--home-dir",
                    home.string(), "--shell",      "/usr/sbin/nologin", user};
  call.time_limit = time_limit_;
  const ProgramEnd end = RunProgram(call, clock);
  if (!end.Succeeded()) return Status::Failed(FailureText(useradd_, end, time_limit_));
  return Status::OK();
}

std::optional<ServiceOwner> SystemAccounts::LookUp(const std::string& user) {
  const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr) {
    return std::nullopt;
  }
  return ServiceOwner{found->pw_uid, found->pw_gid};
}

Status CheckHandOver(const OpenedFolder& folder, std::string_view program, bool written_anew) {
  return TakeEntries(folder, program, ServiceOwner{}, false, written_anew);
}

Status HandOverFolder(const OpenedFolder& folder, std::string_view program,
                      const ServiceOwner& owner) {
  struct stat before {};
  if (fstat(folder.fd(), &before) != 0) {
    return FolderFailure({.kind = FolderProblem::Kind::kSystem,
                          .path = folder.path(),
                          .action = FolderProblem::Action::kRead,
                          .error = errno});
  }
  // Root's alone while the entries change, so that nobody adds or swaps one meanwhile.
  if (Status set = folder.Set(0, 0, kRootsFolder); !set.ok()) return set;
  Status taken = TakeEntries(folder, program, owner, true);
  if (taken.ok()) taken = FillMissingNames(folder, program);
  if (!taken.ok()) {
    // Something changed since the check: the folder goes back to the service as it was, so that
    // it goes on writing its logs; the failure is told, and what putting back might say would
    // only hide it.
    static_cast<void>(
        folder.Set(before.st_uid, before.st_gid, static_cast<mode_t>(before.st_mode & 07777)));
    return taken;
  }
  return folder.Set(0, owner.gid, kServicesFolder);
}

}  // namespace tarv::service
