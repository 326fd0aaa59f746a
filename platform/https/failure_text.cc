/*
 * Turns a TransportError into the short Spanish text shown in logs, and builds a full failure
 * message from that text and an optional technical detail.
 */
#include "platform/https/failure_text.h"

namespace tarv::https {

// Each enumerator except kOther returns its own text. kOther breaks out to the generic text at the
// end, which also covers any value outside the enumerators.
std::string_view FailureDescription(TransportError error) {
  switch (error) {
    case TransportError::kConnectionFailed:
      return "No se pudo conectar con la plataforma";
    case TransportError::kHostNotFound:
      return "No se encontró el nombre del servidor de la plataforma";
    case TransportError::kConnectionLost:
      return "La conexión de internet se perdió";
    case TransportError::kTlsFailure:
      return "Falló la conexión segura con la plataforma";
    case TransportError::kUntrustedCertificate:
      return "Se rechazó el certificado de la plataforma: no es de confianza";
    case TransportError::kHostNameMismatch:
      return "Se rechazó el certificado de la plataforma: no corresponde al nombre del servidor";
    case TransportError::kTimeout:
      return "La plataforma no respondió a tiempo";
    case TransportError::kReplyTooLarge:
      return "La respuesta de la plataforma es demasiado grande; se descartó";
    case TransportError::kInterrupted:
      return "El envío se detuvo porque se pidió detener el proceso";
    case TransportError::kInvalidAddress:
      return "La dirección de la plataforma no es una dirección https válida";
    case TransportError::kOther:
      break;
  }
  return "Falló el envío a la plataforma";
}

// With kTimeout and the detail "timeout", the result is "La plataforma no respondió a tiempo:
// timeout". An empty detail leaves the description alone, with no trailing colon.
std::string FailureMessage(TransportError error, std::string_view detail) {
  std::string message(FailureDescription(error));
  if (!detail.empty()) {
    message += ": ";
    message += detail;
  }
  return message;
}

}  // namespace tarv::https
