#ifndef TARV_RESTSERVER_CALL_USER_DIRECTORY_H_
#define TARV_RESTSERVER_CALL_USER_DIRECTORY_H_

#include <string>
#include <string_view>

#include "platform/status/result.h"

namespace tarv::rest {

// The ERP's user list, where a document's creator is looked up. The REST
// call's database provides the real one.
class UserDirectory {
 public:
  virtual ~UserDirectory() = default;

  // The user's name as the ERP stores it when `usuario` names a user,
  // otherwise "SYSDBA"; or the failure of the lookup.
  virtual Result<std::string> BuscaUsuario(std::string_view usuario) = 0;
};

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_CALL_USER_DIRECTORY_H_
