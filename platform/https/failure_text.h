#pragma once

#include <string>
#include <string_view>

#include "platform/https/post_outcome.h"

namespace tarv::https {

// The short Spanish description of a transport failure, as the log rows show it ("No se pudo
// conectar con la plataforma", "La conexión de internet se perdió", ...).
std::string_view FailureDescription(TransportError error);

// The message of a failure: its description, then ": " and `detail` when there is one.
std::string FailureMessage(TransportError error, std::string_view detail = {});

}  // namespace tarv::https
