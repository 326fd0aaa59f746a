/*
 * Looks up account names for messages, falling back to the number when the system has no entry.
 */
#include "service/install/account_names.h"

#include <grp.h>
#include <pwd.h>

namespace tarv::service {

std::string UserName(uid_t uid) {
  const passwd* entry = getpwuid(uid);
  return entry != nullptr ? entry->pw_name : std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  const group* entry = getgrgid(gid);
  return entry != nullptr ? entry->gr_name : std::to_string(gid);
}

}  // namespace tarv::service
