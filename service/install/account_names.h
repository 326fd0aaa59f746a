// The names of the machine's accounts, for messages.
#ifndef TARV_SERVICE_INSTALL_ACCOUNT_NAMES_H_
#define TARV_SERVICE_INSTALL_ACCOUNT_NAMES_H_

#include <sys/types.h>

#include <string>

namespace tarv::service {

// The name of the user `uid`, or its number when it has none.
std::string UserName(uid_t uid);

// The name of the group `gid`, or its number when it has none.
std::string GroupName(gid_t gid);

}  // namespace tarv::service

#endif  // TARV_SERVICE_INSTALL_ACCOUNT_NAMES_H_
