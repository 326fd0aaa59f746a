/*
 * Parses the kernel's POSIX ACL extended attribute into entries, then classifies and describes
 * them for the installation's messages. ReadAcl reads the raw bytes through the descriptor and
 * checks the length, the version and every tag before building AclEntry values. LetsOthersWrite
 * and NamesOther judge single entries. Described renders an entry with its account name and rwx
 * letters.
 */
#include "service/install/folder_acl.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

#include "service/install/account_names.h"

namespace tarv::service {
namespace {

// The kernel's form of a list: a 4-byte version, then 8 bytes per entry (tag, permissions, id),
// all little-endian on the machines this runs on.
constexpr std::uint32_t kVersion = 2;
constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kEntrySize = 8;
// More than any list a file system keeps.
constexpr std::size_t kMostEntries = 8192;

// The top byte is cast before shifting, so the shift by 24 stays within an unsigned 32-bit value.
std::uint32_t Read32(const unsigned char* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint16_t Read16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

bool KnownTag(std::uint16_t tag) {
  switch (static_cast<AclEntry::Tag>(tag)) {
    case AclEntry::Tag::kOwner:
    case AclEntry::Tag::kUser:
    case AclEntry::Tag::kOwningGroup:
    case AclEntry::Tag::kGroup:
    case AclEntry::Tag::kMask:
    case AclEntry::Tag::kOthers:
      return true;
  }
  return false;
}

}  // namespace

std::optional<std::vector<AclEntry>> ReadAcl(int fd, AclKind kind) {
  const char* name =
      kind == AclKind::kAccess ? "system.posix_acl_access" : "system.posix_acl_default";
  // Sized for kMostEntries entries: 4 + 8192 × 8 = 65540 bytes.
  std::vector<unsigned char> bytes(kHeaderSize + kMostEntries * kEntrySize);
  const ssize_t size = fgetxattr(fd, name, bytes.data(), bytes.size());
  if (size < 0) {
    // No list, or a file system without lists, counts as an empty list rather than a failure.
    if (errno == ENODATA || errno == EOPNOTSUPP) return std::vector<AclEntry>{};
    return std::nullopt;
  }
  const auto length = static_cast<std::size_t>(size);
  // The length must be 4 + 8n; for example, 28 bytes hold 3 entries, while 30 bytes are rejected.
  if (length < kHeaderSize || (length - kHeaderSize) % kEntrySize != 0 ||
      Read32(bytes.data()) != kVersion) {
    errno = EINVAL;
    return std::nullopt;
  }
  std::vector<AclEntry> entries;
  for (std::size_t at = kHeaderSize; at < length; at += kEntrySize) {
    const std::uint16_t tag = Read16(&bytes[at]);
    // One unknown tag rejects the whole list, so no decision rests on part of it.
    if (!KnownTag(tag)) {
      errno = EINVAL;
      return std::nullopt;
    }
    // Each entry holds the tag at offset 0, the permissions at +2 and the id at +4; only the low
    // three rwx bits are kept.
    entries.push_back({.tag = static_cast<AclEntry::Tag>(tag),
                       .id = Read32(&bytes[at + 4]),
                       .permissions = Read16(&bytes[at + 2]) & 7u});
  }
  return entries;
}

bool LetsOthersWrite(const AclEntry& entry) {
  // A named user entry for id 0 (root) does not count.
  const bool other = (entry.tag == AclEntry::Tag::kUser && entry.id != 0) ||
                     entry.tag == AclEntry::Tag::kGroup || entry.tag == AclEntry::Tag::kOwningGroup;
  return other && (entry.permissions & AclEntry::kWrite) != 0;
}

// Unlike LetsOthersWrite, the owning group is left out here, since the mode already shows it.
bool NamesOther(const AclEntry& entry) {
  return (entry.tag == AclEntry::Tag::kUser && entry.id != 0) || entry.tag == AclEntry::Tag::kGroup;
}

std::string Described(const AclEntry& entry) {
  std::string who;
  switch (entry.tag) {
    case AclEntry::Tag::kOwner:
      who = "dueño";
      break;
    case AclEntry::Tag::kUser:
      who = "usuario " + UserName(entry.id);
      break;
    case AclEntry::Tag::kOwningGroup:
      who = "grupo del dueño";
      break;
    case AclEntry::Tag::kGroup:
      who = "grupo " + GroupName(entry.id);
      break;
    case AclEntry::Tag::kMask:
      who = "máscara";
      break;
    case AclEntry::Tag::kOthers:
      who = "otros";
      break;
  }
  const unsigned p = entry.permissions;
  // For example, permissions 5 give "r-x".
  return who + ": " + (p & AclEntry::kRead ? "r" : "-") + (p & AclEntry::kWrite ? "w" : "-") +
         (p & AclEntry::kExecute ? "x" : "-");
}

}  // namespace tarv::service
