// A folder of the installation held through its descriptor. Installation code runs as root over
// folders the service's user may write into, so it finds a folder once, checks it, and from then on
// reaches it and its entries through descriptors only, never through a path again. An entry is
// opened without following a link and without blocking, and checked on the opened descriptor; a
// change (owner, mode, contents) is made on that descriptor, or by a rename inside the folder.
// Whoever renames or replaces an entry after its check cannot turn the change onto anything else.
#ifndef TARV_SERVICE_INSTALL_OPENED_FOLDER_H_
#define TARV_SERVICE_INSTALL_OPENED_FOLDER_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/descriptor.h"
#include "platform/status/status.h"

namespace tarv::service {

// What stopped an operation on a folder or an entry of it, and where. Describe() says it; every
// operation below that fails returns FolderFailure() of it.
struct FolderProblem {
  enum class Kind {
    kMissing,           // nothing there
    kMissingParent,     // the folder cannot be made: the folder that would hold it is missing
    kNotAFolder,        // something else than a folder where one should be
    kLink,              // a symbolic link where a file or folder of the service should be
    kHardLink,          // a file that has other names as well (`links` in all)
    kNotAFile,          // a folder, FIFO, device or socket where a file should be
    kWritableByOthers,  // users other than root can change it (`owner`, `group`, `mode`)
    kFolderAcl,   // a folder whose access control list gives others rights (`acl_entry`; from its
                  // default list, what entries made in it would give: `inherited`)
    kOthersFile,  // a file root runs or reads as configuration that another user could have
                  // written: `written_by` says how
    kTooLarge,    // a file of another user's larger than its reader takes (`limit` bytes)
    kSystem,      // the system refused to `action` it, with `error`
  };
  // How another user could have written a file.
  enum class WrittenBy {
    kOwner,  // it is theirs (`owner`)
    kMode,   // its mode lets them (`mode`)
    kAcl,    // its access control list lets them (`acl_entry`)
  };
  enum class Action { kRead, kWrite, kCreate, kChange, kRemove };

  Kind kind = Kind::kSystem;
  std::string path;
  Action action = Action::kRead;
  int error = 0;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  nlink_t links = 0;
  WrittenBy written_by = WrittenBy::kOwner;
  std::string acl_entry = {};  // as Described() shows it
  bool inherited = false;
  std::size_t limit = 0;
};

// The problem in Spanish for the person who mends it, naming the path. A refusal is a whole
// sentence ("La carpeta ... Elija otra carpeta ..."); a failure of the system a part of one ("no se
// pudo escribir ...: permiso denegado") that the caller puts after its own words.
std::string Describe(const FolderProblem& problem);

// The failure `problem` is: its message is Describe(problem), and it carries `problem` as its
// detail. A refusal by the rules of trust (kLink, kHardLink, kNotAFile, kNotAFolder,
// kWritableByOthers, kFolderAcl, kOthersFile, kTooLarge) is kRefused: the same entry is refused
// again until someone mends it; nothing there (kMissing, kMissingParent) and a failure of the
// system (kSystem) are kFailed.
Status FolderFailure(FolderProblem problem);

// Whether `status` is a failure that carries a FolderProblem of `kind`.
bool IsFolderProblem(const Status& status, FolderProblem::Kind kind);

// Whether `name` is a temporary file that an interrupted replacement of `file` left beside it:
// `file` + ".tmp." + a process number + "." + a counter.
bool IsLeftoverOf(std::string_view name, std::string_view file);

// An entry opened as a file: its descriptor and what it was when opened.
struct OpenedFile {
  Descriptor fd;
  struct stat info {};
  std::string path;
};

class OpenedFolder {
 public:
  // Called with the path of each folder or entry once it has been opened and checked, before
  // anything is changed through it, and with the path of a replaced file just before the new one
  // takes its name. Tests swap entries there, to show that a change reaches the entry checked and
  // nothing else.
  using Hook = std::function<void(const std::string& path)>;

  // Whom a folder may belong to besides root, and who may write into it.
  struct Trust {
    // The owner an earlier installation gave the folder and its folders: the service's user.
    std::optional<uid_t> earlier_owner;
    // The group that may write into the folder when its sticky bit keeps root's entries root's: the
    // service's group.
    std::optional<gid_t> writing_group;
  };

  OpenedFolder() = default;
  OpenedFolder(OpenedFolder&&) = default;
  OpenedFolder& operator=(OpenedFolder&&) = default;

  // Opens the folder `path` (absolute, without links, "." or "..") from "/" down, each folder
  // without following a link. Every folder above it must belong to root and be writable by root
  // alone, as sshd wants of the folders above a key file; so must the folder itself, unless `trust`
  // allows its earlier owner, or its writing group with the sticky bit. With `create`, a missing
  // folder is made (mode 0755) when the folder above it is there. `hook` is kept for the folder and
  // the folders opened in it.
  static Status Open(const std::filesystem::path& path, const Trust& trust, bool create, Hook hook,
                     OpenedFolder& folder);

  // Opens the folder `path` as the system's configuration names it (a unit folder), without the
  // checks of Open: links in its path are followed.
  static Status OpenAsConfigured(const std::filesystem::path& path, OpenedFolder& folder);

  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  const struct stat& info() const { return info_; }
  // The path of the entry `name`, for messages.
  std::string PathOf(std::string_view name) const;

  // Gives the folder itself to `owner` and `group` with `mode`.
  Status Set(uid_t owner, gid_t group, mode_t mode) const;

  // The names of the folder's entries, without "." and "..".
  Status Names(std::vector<std::string>& names) const;

  // Opens the entry `name` as a file: a regular file without other names. kMissing when there is no
  // entry; a link, a file with other names, or anything but a file is refused and left as it is.
  Status OpenFile(std::string_view name, OpenedFile& file) const;

  // Opens the folder `name` in this folder. It must belong to root or to the earlier owner of the
  // trust this folder was opened with; with `create`, a missing one is made (mode 0755). kMissing
  // when there is no entry and none is made; a link or anything but a folder is refused.
  Status OpenFolder(std::string_view name, bool create, OpenedFolder& folder) const;

  // Gives the opened `file` to `owner` and `group` with `mode`.
  static Status SetFile(const OpenedFile& file, uid_t owner, gid_t group, mode_t mode);

  // Puts a new file of root's with `mode` under `name`: it is written under a temporary name beside
  // it (IsLeftoverOf), created new and never followed, filled by `fill` through its descriptor, and
  // then renamed over whatever had the name (a link or a file with other names is replaced, not
  // followed). With `keep_present`, nothing is replaced: an entry already named so stays. Readers
  // see the old entry or the whole new file, and a failure leaves the old entry.
  Status Replace(std::string_view name, mode_t mode, const std::function<Status(int fd)>& fill,
                 bool keep_present = false) const;

  // Removes the temporary files that an interrupted Replace of one of `files` left; nothing else.
  Status RemoveLeftovers(std::initializer_list<std::string_view> files) const;

 private:
  Descriptor fd_;
  std::string path_;
  struct stat info_ {};
  Trust trust_;
  Hook hook_;
};

// Writes all of `text` to `fd`, the file at `path`.
Status WriteAll(int fd, std::string_view text, const std::string& path);

// Copies the whole file `from` (at `from_path`) to `to` (at `to_path`); a file of more than `limit`
// bytes is refused (kTooLarge, naming `from_path`) after no more than `limit` + 1 bytes were read.
Status CopyContents(int from, const std::string& from_path, int to, const std::string& to_path,
                    std::size_t limit = SIZE_MAX);

}  // namespace tarv::service

#endif  // TARV_SERVICE_INSTALL_OPENED_FOLDER_H_
