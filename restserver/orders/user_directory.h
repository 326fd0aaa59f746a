#ifndef TARV_RESTSERVER_ORDERS_USER_DIRECTORY_H_
#define TARV_RESTSERVER_ORDERS_USER_DIRECTORY_H_

#include <string>
#include <string_view>

namespace tarv::rest {

// The ERP's user list, where a document's creator is looked up. The call
// frame's data module provides the real one.
class UserDirectory {
 public:
  virtual ~UserDirectory() = default;

  // The user's name as the ERP stores it when `usuario` names a user,
  // otherwise "SYSDBA". A failure of the lookup sets `error` and answers
  // "SYSDBA".
  virtual std::string BuscaUsuario(std::string_view usuario, std::string& error) = 0;
};

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_ORDERS_USER_DIRECTORY_H_
