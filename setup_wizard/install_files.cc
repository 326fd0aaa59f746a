#include "setup_wizard/install_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "platform/ini/failure_reason.h"
#include "service/install_folder.h"

namespace tarv::setup_wizard {
namespace fs = std::filesystem;
namespace {

std::string Failure(std::string_view what, const fs::path& path, const std::error_code& code) {
  return std::string(what) + " " + path.string() + ": " + ini::FailureReason(code);
}

}  // namespace

std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string InstallScriptText(const fs::path& program) {
  return "#!/bin/sh\n" + ShellQuoted(program.string()) + " /INSTALL\n";
}

std::string PortFileText(std::string_view port) { return std::string(port) + "\r\n"; }

std::string MakeFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directory(folder, error);
  return error ? Failure("no se pudo crear la carpeta", folder, error) : "";
}

std::string CheckReadable(const fs::path& file) {
  std::error_code error;
  if (fs::is_directory(file, error)) return Failure("no se pudo leer", file, std::make_error_code(std::errc::is_a_directory));
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Failure("no se pudo leer", file, std::error_code(errno, std::generic_category()));
  ::close(fd);
  return "";
}

std::string RemoveLeftovers(const fs::path& folder, std::initializer_list<std::string_view> files) {
  std::error_code error;
  fs::directory_iterator entry(folder, error);
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    std::error_code ignored;
    if (!entry->is_regular_file(ignored) || entry->is_symlink(ignored)) continue;
    for (const std::string_view file : files) {
      if (!service::IsLeftoverOf(name, file)) continue;
      std::error_code removed;
      if (!fs::remove(entry->path(), removed) && removed) return Failure("no se pudo borrar", entry->path(), removed);
    }
  }
  return error ? Failure("no se pudo leer la carpeta", folder, error) : "";
}

std::string ReplaceWithCopy(ini::FileSystem& files, const fs::path& from, const fs::path& to) {
  std::optional<std::string> contents;
  try {
    contents = files.ReadFile(from.string());
  } catch (const std::system_error& failure) {
    return Failure("no se pudo leer", from, failure.code());
  }
  if (!contents) return Failure("no se pudo leer", from, std::make_error_code(std::errc::no_such_file_or_directory));
  std::error_code error;
  const fs::perms permissions = fs::status(from, error).permissions();
  if (error) return Failure("no se pudo leer", from, error);
  if (std::string failure = ReplaceWithText(files, to, *contents); !failure.empty()) return failure;
  fs::permissions(to, permissions, error);
  return error ? Failure("no se pudieron cambiar los permisos de", to, error) : "";
}

std::string CopyMissingFiles(ini::FileSystem& files, const fs::path& from, const fs::path& to) {
  std::error_code error;
  if (!fs::is_directory(from, error)) return "";
  if (std::string failure = MakeFolder(to); !failure.empty()) return failure;
  fs::directory_iterator entry(from, error);
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    const fs::path target = to / entry->path().filename();
    std::error_code ignored;
    if (!entry->is_regular_file(ignored) || fs::exists(fs::symlink_status(target, ignored))) continue;
    if (std::string failure = ReplaceWithCopy(files, entry->path(), target); !failure.empty()) return failure;
  }
  return error ? Failure("no se pudo leer la carpeta", from, error) : "";
}

std::string ReplaceWithText(ini::FileSystem& files, const fs::path& to, std::string_view text, bool executable) {
  try {
    files.WriteFileAtomically(to.string(), text, ini::FileAccess::kShared);
  } catch (const std::system_error& failure) {
    return Failure("no se pudo escribir", to, failure.code());
  }
  if (!executable) return "";
  std::error_code error;
  fs::permissions(to, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add, error);
  return error ? Failure("no se pudo hacer ejecutable", to, error) : "";
}

}  // namespace tarv::setup_wizard
