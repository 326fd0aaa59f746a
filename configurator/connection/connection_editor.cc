#include "configurator/connection/connection_editor.h"

#include <vector>

#include "configurator/connection/microsip_connection.h"
#include "platform/ini/text_lines.h"
#include "platform/registry/registry_error.h"

namespace tarv::connection {
namespace {

constexpr auto kMachine = registry::RootKey::kLocalMachine;
constexpr std::string_view kDefaultFolder = "/srv/Microsip datos/";
constexpr std::string_view kEmptyName = "Escriba el nombre de la conexión.";
constexpr std::string_view kNameWithSeparator =
    "El nombre de la conexión no puede llevar el carácter \"\\\".";

}  // namespace

ConnectionEditorController::ConnectionEditorController(registry::Registry& registry,
                                                       desktop::MessageBoxes& boxes)
    : registry_(registry), boxes_(boxes) {
  fields_.folder = kDefaultFolder;
}

bool ConnectionEditorController::Show(EditorMode mode, std::string name) {
  mode_ = mode;
  connection_name_ = std::move(name);
  if (mode_ == EditorMode::kNew) {
    fields_ = EditorFields{kLocalType, "Local", true, "", false, 0, std::string(kDefaultFolder)};
    return true;
  }
  fields_.name_enabled = false;
  // With no connection chosen the name is empty, and the read below reaches the list's own key,
  // which has no connection values: the registry's own error says so. A name with "\" is refused
  // first, for it would reach a key below another connection.
  if (connection_name_.find('\\') != std::string::npos) {
    boxes_.Information(NameProblem(connection_name_));
    return false;
  }
  try {
    const std::string key = ConnectionKey(connection_name_);
    const std::int32_t type =
        registry_.GetRegistryData(kMachine, key, "Tipo de acceso").ToInteger();
    if (type != 0 && type != 1) return true;  // an unknown type leaves the inputs as they were
    fields_.type = type == 1 ? kLocalType : kRemoteType;
    fields_.name = connection_name_;
    fields_.server_enabled = type == 0;
    fields_.server =
        type == 0 ? registry_.GetRegistryData(kMachine, key, "Nombre del servidor").ToText() : "";
    fields_.protocol = registry_.GetRegistryData(kMachine, key, "Protocolo").ToInteger();
    fields_.folder = registry_.GetRegistryData(kMachine, key, "Directorio de datos").ToText();
    return true;
  } catch (const registry::RegistryError& failure) {
    boxes_.Error(failure.what());
    return false;
  }
}

void ConnectionEditorController::TypeChanged(int position) {
  fields_.type = position;
  fields_.server_enabled = position != kLocalType;
}

EditorField ConnectionEditorController::NextField(EditorField field) const {
  const EditorField after_name =
      fields_.type == kRemoteType ? EditorField::kServer : EditorField::kProtocol;
  switch (field) {
    case EditorField::kType:
      return mode_ == EditorMode::kNew ? EditorField::kName : after_name;
    case EditorField::kName:
      return after_name;
    case EditorField::kServer:
      return EditorField::kProtocol;
    case EditorField::kProtocol:
      return EditorField::kFolder;
    case EditorField::kFolder:
    case EditorField::kAccept:
      break;
  }
  return EditorField::kAccept;
}

std::string ConnectionEditorController::NameProblem(std::string_view name) {
  if (ini::TrimBlanks(name).empty()) return std::string(kEmptyName);
  if (name.find('\\') != std::string_view::npos) return std::string(kNameWithSeparator);
  return {};
}

ConnectionEditorController::Result ConnectionEditorController::Aceptar() {
  const std::string& name = mode_ == EditorMode::kOpen ? connection_name_ : fields_.name;
  if (const std::string problem = NameProblem(name); !problem.empty()) {
    boxes_.Information(problem);
    return Result::kStay;
  }
  const std::string key = ConnectionKey(name);
  const bool local = fields_.type == kLocalType;
  using registry::RegDataType;
  std::vector<registry::RegistryWrite> writes;
  if (fields_.type == kLocalType || fields_.type == kRemoteType) {
    writes.push_back({"Tipo de acceso", RegDataType::kInteger, local ? 1 : 0});
  }
  writes.push_back({"Protocolo", RegDataType::kInteger, fields_.protocol});
  writes.push_back({"Directorio de datos", RegDataType::kString, fields_.folder});
  writes.push_back(
      {"Nombre del servidor", RegDataType::kString, local ? std::string() : fields_.server});
  try {
    registry_.SetRegistryValues(kMachine, key, writes);
  } catch (const registry::RegistryError& failure) {
    boxes_.Error(failure.what());
    return Result::kStay;
  }
  return mode_ == EditorMode::kNew ? Result::kCloseRefill : Result::kClose;
}

ConnectionEditorController::Result ConnectionEditorController::Eliminar() {
  if (const std::string problem = NameProblem(fields_.name); !problem.empty()) {
    boxes_.Information(problem);
    return Result::kStay;
  }
  try {
    registry_.DeleteKey(kMachine, ConnectionKey(fields_.name));
  } catch (const registry::RegistryError&) {
    // Not reported: the list, read again, shows what is left.
  }
  return Result::kCloseRefill;
}

}  // namespace tarv::connection
