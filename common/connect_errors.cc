/*
 * Turns a failed database connect into a fixed Spanish message from a four-row table, in a desktop
 * or a service wording. A Firebird error is first matched against the rows' error codes in table
 * order. When none matches, its message is searched for each row's substring; the overload for
 * plain messages does only that second step. No match yields a general text that carries the whole
 * message.
 */
#include "common/connect_errors.h"

#include <array>

#include "platform/firebird/error.h"

namespace tarv::connection {
namespace {

// One row of the mapping: what marks the failure, and the text each program shows for it.
struct Row {
  std::int64_t code;           // Firebird error code; 0 when the row has none
  std::string_view substring;  // searched in the message when no code matched
  std::string_view desktop;
  std::string_view service;  // also the REST server's
};

// The first row whose code or substring matches wins, so the order of the rows matters.
constexpr std::array<Row, 4> kRows = {{
    {fb::error_code::kLogin, "Your user name and password are not defined",
     "El usuario o la contraseña no son válidos.",
     "El usuario o la contraseña no son válidos BD.  Usuario: "
     "     "
     "Pass2: "},
    {fb::error_code::kNetworkError, "Unable to complete network request",
     "No se puede hacer contacto con el servidor.",
     "No se puede hacer contacto con el servidor BD."},
    {fb::error_code::kIoError, "I/O error for file", "La carpeta de datos Microsip no es válida.",
     "La carpeta de datos Microsip no es válida BD."},
    {0, "load library fbclient",
     "No es posible cargar la librería fbclient.dll. \rIntente copiarla a la carpeta del programa e "
     "intente nuevamente.",
     "No es posible cargar la librería fbclient.dll. \rIntente copiarla a la carpeta del programa e "
     "intente nuevamente. BD"},
}};

std::string RowText(const Row& row, MessageVariant variant) {
  // Any variant other than kDesktop, kRestServer included, gets the service text.
  return std::string(variant == MessageVariant::kDesktop ? row.desktop : row.service);
}

std::string OtherFailureText(std::string_view message, MessageVariant variant) {
  const std::string_view lead =
      variant == MessageVariant::kDesktop
          ? "Ha ocurrido un error al intentarse conectar a la base de datos. \rError: "
          : "Ha ocurrido un error al intentarse conectar a la base de datos BD. \rError: ";
  return std::string(lead) + std::string(message);
}

}  // namespace

std::string MensajesErrorConexion(const fb::Error& error, MessageVariant variant) {
  for (const Row& row : kRows) {
    if (row.code != 0 && error.HasCode(row.code)) return RowText(row, variant);
  }
  // The message is searched only when no code matched, so a coded error whose text names another
  // row still gets its code's row.
  return MensajesErrorConexion(std::string_view(error.what()), variant);
}

std::string MensajesErrorConexion(std::string_view message, MessageVariant variant) {
  for (const Row& row : kRows) {
    if (message.find(row.substring) != std::string_view::npos) return RowText(row, variant);
  }
  return OtherFailureText(message, variant);
}

}  // namespace tarv::connection
