#include "service/install/service_accounts.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "service/install/run_program.h"

namespace tarv::service {
namespace {

constexpr mode_t kRootsFolder = 0755;
constexpr mode_t kServicesFolder = 01770;
constexpr mode_t kConexionIni = 0640;
// What stays of a root's file's mode: nobody but root may write it, and it runs as whoever runs it.
constexpr mode_t kRootsFileBits = 0755;

// The files of the program's folder that root runs or reads, besides the program.
constexpr std::string_view kRootsFiles[] = {"instalar.sh", "puerto.txt"};
constexpr std::string_view kPictures = "img";
constexpr std::string_view kConexionIniName = "Conexion.ini";

// What becomes of a file of the folder that another user owns.
enum class Others {
  kRefused,  // root runs it or decides by it: what another user wrote stays out
  kCopied,   // a copy of root's takes its name, since its owner may still hold it open for writing
};

// Leaves the file `name` of `folder` root's, with group `group` and `mode` (by default its own
// mode, writable by root alone). Nothing to do when there is no such file.
Problem MakeRoots(const OpenedFolder& folder, std::string_view name, Others others, gid_t group,
                  std::optional<mode_t> mode) {
  OpenedFile file;
  if (Problem problem = folder.OpenFile(name, file)) {
    return problem->kind == FolderProblem::Kind::kMissing ? std::nullopt : problem;
  }
  const mode_t target = mode.value_or(file.info.st_mode & kRootsFileBits);
  if (file.info.st_uid != 0) {
    if (others == Others::kRefused) {
      return FolderProblem{
          .kind = FolderProblem::Kind::kOthersFile, .path = file.path, .owner = file.info.st_uid};
    }
    const auto copy = [&](int to) { return CopyContents(file.fd.get(), file.path, to, file.path); };
    if (Problem problem = folder.Replace(name, target, copy)) return problem;
    if (Problem problem = folder.OpenFile(name, file)) return problem;
  }
  return OpenedFolder::SetFile(file, 0, group, target);
}

// Leaves the pictures' folder and every picture in it root's.
Problem MakePicturesRoots(const OpenedFolder& folder) {
  OpenedFolder pictures;
  if (Problem problem = folder.OpenFolder(kPictures, false, pictures)) {
    return problem->kind == FolderProblem::Kind::kMissing ? std::nullopt : problem;
  }
  if (Problem problem = pictures.Set(0, 0, kRootsFolder)) return problem;
  std::vector<std::string> names;
  if (Problem problem = pictures.Names(names)) return problem;
  for (const std::string& name : names) {
    if (Problem problem = MakeRoots(pictures, name, Others::kCopied, 0, std::nullopt))
      return problem;
  }
  return std::nullopt;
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

Problem HandOverFolder(const OpenedFolder& folder, std::string_view program,
                       const ServiceOwner& owner) {
  if (Problem problem = folder.Set(0, 0, kRootsFolder)) return problem;
  if (Problem problem = MakeRoots(folder, program, Others::kRefused, 0, std::nullopt))
    return problem;
  for (const std::string_view name : kRootsFiles) {
    if (Problem problem = MakeRoots(folder, name, Others::kRefused, 0, std::nullopt))
      return problem;
  }
  if (Problem problem = MakePicturesRoots(folder)) return problem;
  if (Problem problem =
          MakeRoots(folder, kConexionIniName, Others::kCopied, owner.gid, kConexionIni))
    return problem;
  return folder.Set(0, owner.gid, kServicesFolder);
}

}  // namespace tarv::service
