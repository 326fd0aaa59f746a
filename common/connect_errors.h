#pragma once

#include <string>
#include <string_view>

namespace tarv::fb {
class Error;
}

namespace tarv::connection {

// Which program shows the message: the texts of the service and the REST server end in " BD".
enum class MessageVariant {
  kDesktop,     // configurator and installation wizard
  kService,     // outbound synchronisation service
  kRestServer,  // REST server
};

// MensajesErrorConexion: the fixed Spanish text for a failed connect.
//
// The rows, in order: wrong user or password; server unreachable; invalid data folder; client
// library missing; anything else ("Ha ocurrido un error ... Error: " + the error's whole message).
// A Firebird error chooses its row by error code first (login, network, I/O error), then by the
// substrings "Your user name and password are not defined", "Unable to complete network request",
// "I/O error for file" and "load library fbclient" in its message. The text never contains a
// password.
std::string MensajesErrorConexion(const fb::Error& error, MessageVariant variant);

// The same for a failure that is not a Firebird error (for example a folder that cannot be
// created): chosen by the substrings of `message` only.
std::string MensajesErrorConexion(std::string_view message, MessageVariant variant);

}  // namespace tarv::connection
