// Which service program the wizard installs: Servicio.ini beside the wizard names it, and the
// service table gives the name its service has.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarv::setup_wizard {

// The file beside the wizard that names the program to install (section "SERVICIO", key
// "APLICACION").
inline constexpr std::string_view kServicioIni = "Servicio.ini";

// The service name of the program `program` (a file name, matched exactly, letter case included),
// or nothing when the table has no such program.
std::optional<std::string> ServiceNameOf(std::string_view program);

}  // namespace tarv::setup_wizard
