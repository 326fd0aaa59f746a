/*
 * Holds the connection editor's logic apart from its window. Show fills the shared EditorFields
 * for a mode, through Read when an existing connection is opened. TypeChanged and NextField react
 * to the inputs. Aceptar and Eliminar validate a name with CheckName, then write or delete the
 * connection's registry key. The window copies its inputs into fields() before each button or
 * Enter, so these methods read only EditorFields, mode_ and connection_name_. Show must come first
 * on each opening, since it sets the mode that Aceptar and NextField consult.
 */
#include "configurator/connection/connection_editor.h"

#include <vector>

#include "configurator/connection/microsip_connection.h"
#include "platform/ini/text_lines.h"

namespace tarv::connection {
namespace {

// Every read, write and delete of a connection goes under the local-machine root.
constexpr auto kMachine = registry::RootKey::kLocalMachine;
// The folder a new connection starts with, both at construction and on each kNew opening.
constexpr std::string_view kDefaultFolder = "/srv/Microsip datos/";
constexpr std::string_view kEmptyName = "Escriba el nombre de la conexión.";
constexpr std::string_view kNameWithSeparator =
    "El nombre de la conexión no puede llevar el carácter \"\\\".";

}  // namespace

ConnectionEditorController::ConnectionEditorController(registry::Registry& registry,
                                                       desktop::MessageBoxes& boxes)
    : registry_(registry), boxes_(boxes) {
  // The other inputs keep EditorFields' own defaults until the first Show.
  fields_.folder = kDefaultFolder;
}

bool ConnectionEditorController::Show(EditorMode mode, std::string name) {
  mode_ = mode;
  connection_name_ = std::move(name);
  if (mode_ == EditorMode::kNew) {
    // A new connection is local ("Local" in the type list, server empty and disabled), starts with
    // the name "Local" and an enabled name input, protocol position 0 ("TCP/IP") and the default
    // folder. Nothing is read from the registry.
    fields_ = EditorFields{kLocalType, "Local", true, "", false, 0, std::string(kDefaultFolder)};
    return true;
  }
  // In kOpen the name cannot be edited. Aceptar writes under connection_name_ whatever the name
  // input holds.
  fields_.name_enabled = false;
  // With no connection chosen the name is empty, and the read below reaches the list's own key,
  // which has no connection values: the registry's own error says so. A name with "\" is refused
  // first, for it would reach a key below another connection.
  if (connection_name_.find('\\') != std::string::npos) {
    // CheckName is used here only for its message, since a name holding "\" is always refused with
    // kNameWithSeparator.
    boxes_.Information(CheckName(connection_name_).message());
    return false;
  }
  // On failure Read has changed no input, so the window is not shown and the error names the
  // registry's reason.
  const Status read = Read(ConnectionKey(connection_name_));
  if (!read.ok()) boxes_.Error(read.message());
  return read.ok();
}

Status ConnectionEditorController::Read(const std::string& key) {
  // Both helpers read a value of the same key and pass on the registry's status when that value is
  // missing or unreadable. Otherwise they convert the data with ToInteger or ToText.
  const auto number = [&](std::string_view value) -> tarv::Result<std::int32_t> {
    const tarv::Result<registry::RegistryData> data =
        registry_.GetRegistryData(kMachine, key, value);
    if (!data.ok()) return data.status();
    return data->ToInteger();
  };
  const auto text = [&](std::string_view value) -> tarv::Result<std::string> {
    const tarv::Result<registry::RegistryData> data =
        registry_.GetRegistryData(kMachine, key, value);
    if (!data.ok()) return data.status();
    return data->ToText();
  };
  const tarv::Result<std::int32_t> type = number("Tipo de acceso");
  if (!type.ok()) return type.status();
  // An unknown type leaves the inputs as they were; a known one reads every value before any input
  // changes.
  if (*type != 0 && *type != 1) return Status::OK();
  // The server is read only for a remote connection (registry value 0). A local one gets an empty
  // server without a read, so a local key lacking "Nombre del servidor" still opens.
  const tarv::Result<std::string> server = *type == 0 ? text("Nombre del servidor") : std::string();
  if (!server.ok()) return server.status();
  const tarv::Result<std::int32_t> protocol = number("Protocolo");
  if (!protocol.ok()) return protocol.status();
  const tarv::Result<std::string> folder = text("Directorio de datos");
  if (!folder.ok()) return folder.status();
  // The registry and the type list number the two types the other way round. A stored 1 becomes
  // kLocalType (position 0) and a stored 0 becomes kRemoteType (position 1).
  fields_.type = *type == 1 ? kLocalType : kRemoteType;
  fields_.name = connection_name_;
  fields_.server_enabled = *type == 0;
  fields_.server = *server;
  fields_.protocol = *protocol;
  fields_.folder = *folder;
  return Status::OK();
}

void ConnectionEditorController::TypeChanged(int position) {
  fields_.type = position;
  // Any position but "Local" enables the server input. The window reads server_enabled back right
  // after this call.
  fields_.server_enabled = position != kLocalType;
}

EditorField ConnectionEditorController::NextField(EditorField field) const {
  // Enter skips the server input unless the connection is remote, because that input is disabled
  // otherwise. In kOpen, where the name input is disabled, Enter in the type goes straight to
  // after_name. For example, remote in kOpen gives kType → kServer → kProtocol → kFolder →
  // kAccept, and local in kNew gives kType → kName → kProtocol.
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

Status ConnectionEditorController::CheckName(std::string_view name) {
  // Blanks count as empty, so "   " is refused like "".
  if (ini::TrimBlanks(name).empty()) return Status::Refused(kEmptyName);
  if (name.find('\\') != std::string_view::npos) return Status::Refused(kNameWithSeparator);
  return Status::OK();
}

ConnectionEditorController::Result ConnectionEditorController::Aceptar() {
  // In kOpen the name input is disabled, so the name the editor was opened with is used instead.
  const std::string& name = mode_ == EditorMode::kOpen ? connection_name_ : fields_.name;
  if (const Status valid = CheckName(name); !valid.ok()) {
    boxes_.Information(valid.message());
    return Result::kStay;
  }
  const std::string key = ConnectionKey(name);
  const bool local = fields_.type == kLocalType;
  using registry::RegDataType;
  std::vector<registry::RegistryWrite> writes;
  // A type outside both positions writes no "Tipo de acceso" and keeps whatever value the key
  // already holds. The other three values are still written.
  if (fields_.type == kLocalType || fields_.type == kRemoteType) {
    writes.push_back({"Tipo de acceso", RegDataType::kInteger, local ? 1 : 0});
  }
  writes.push_back({"Protocolo", RegDataType::kInteger, fields_.protocol});
  writes.push_back({"Directorio de datos", RegDataType::kString, fields_.folder});
  // A local connection stores an empty server, clearing one left from when it was remote.
  writes.push_back(
      {"Nombre del servidor", RegDataType::kString, local ? std::string() : fields_.server});
  // All four values go in one call. On failure the window stays open with the registry's message.
  if (const Status written = registry_.SetRegistryValues(kMachine, key, writes); !written.ok()) {
    boxes_.Error(written.message());
    return Result::kStay;
  }
  // Only a new connection adds a name to the login's list. Editing an open one changes values
  // only, so the list is not read again.
  return mode_ == EditorMode::kNew ? Result::kCloseRefill : Result::kClose;
}

ConnectionEditorController::Result ConnectionEditorController::Eliminar() {
  // The name input is used here. In kOpen, Read filled it with connection_name_ and it cannot be
  // edited.
  if (const Status valid = CheckName(fields_.name); !valid.ok()) {
    boxes_.Information(valid.message());
    return Result::kStay;
  }
  // A failure is not reported: the list, read again, shows what is left.
  static_cast<void>(registry_.DeleteKey(kMachine, ConnectionKey(fields_.name)));
  // The list is read again even when the delete failed.
  return Result::kCloseRefill;
}

}  // namespace tarv::connection
