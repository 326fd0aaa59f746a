// The POSIX access control list of a file or folder, read through its descriptor. A list adds
// entries for named users and groups to what the mode shows, and a folder's default list is what
// every entry made in the folder starts with; the mode's group bits then show only the mask, which
// a chmod widens. The installation takes its decisions from the entries themselves.
#ifndef TARV_SERVICE_INSTALL_FOLDER_ACL_H_
#define TARV_SERVICE_INSTALL_FOLDER_ACL_H_

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarv::service {

struct AclEntry {
  // The tags as the kernel stores them.
  enum class Tag : std::uint16_t {
    kOwner = 0x01,        // the file's owner, as the mode's user bits
    kUser = 0x02,         // a named user
    kOwningGroup = 0x04,  // the file's group; the mode's group bits show the mask instead
    kGroup = 0x08,        // a named group
    kMask = 0x10,         // the most that named entries and the owning group get
    kOthers = 0x20,       // everybody else, as the mode's other bits
  };
  static constexpr unsigned kRead = 4;
  static constexpr unsigned kWrite = 2;
  static constexpr unsigned kExecute = 1;

  Tag tag = Tag::kOwner;
  std::uint32_t id = 0;  // the user or group of a named entry
  unsigned permissions = 0;

  bool operator==(const AclEntry&) const = default;
};

enum class AclKind {
  kAccess,   // who may use the file or folder itself
  kDefault,  // what entries made in a folder start with
};

// The entries of the `kind` list of the file or folder open at `fd`: none when it has no such list
// or its file system keeps none. Nothing when the list cannot be read (errno tells why) or is not
// one this code knows (EINVAL).
std::optional<std::vector<AclEntry>> ReadAcl(int fd, AclKind kind);

// Whether `entry` of an access list lets someone other than root write: a named user but root, a
// named group, or the owning group, whose write the mode's mask may hide until a chmod widens it.
bool LetsOthersWrite(const AclEntry& entry);

// Whether `entry` names a user other than root, or a group: rights beyond what the mode shows.
bool NamesOther(const AclEntry& entry);

// `entry` for a person who reads it: "usuario nobody: rwx", "grupo del dueño: r-x".
std::string Described(const AclEntry& entry);

}  // namespace tarv::service

#endif  // TARV_SERVICE_INSTALL_FOLDER_ACL_H_
