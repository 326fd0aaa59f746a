#pragma once

#include <string>
#include <string_view>

#include "platform/desktop/message_boxes.h"
#include "platform/registry/registry.h"
#include "platform/status/status.h"

namespace tarv::connection {

// How the editor is opened from the login's connection list.
enum class EditorMode {
  kOpen,  // "A" ("Abrir conexión"): edits the connection named by the caller
  kNew,   // "I" ("Nueva conexión"): writes a connection under the name typed
};

// The editor's inputs, in their order on the window.
enum class EditorField { kType, kName, kServer, kProtocol, kFolder, kAccept };

// Positions of "Tipo de conexión:".
inline constexpr int kLocalType = 0;   // "Local"
inline constexpr int kRemoteType = 1;  // "Remota"

// What the editor's inputs hold. The window shows these and writes back what the user types.
struct EditorFields {
  int type = kLocalType;  // position in "Local", "Remota"
  std::string name;
  bool name_enabled = true;
  std::string server;
  bool server_enabled = false;
  int protocol = 0;  // position in "TCP/IP", "NetBeui", "SPX"
  std::string folder;

  bool operator==(const EditorFields&) const = default;
};

// The Microsip connection editor without its window: fills the inputs for a mode, writes a
// connection's four registry values, deletes a connection, and chooses where Enter moves. One
// editor serves every opening of the window, so inputs keep their last values where a mode leaves
// them.
class ConnectionEditorController {
 public:
  // What a button asks of the window.
  enum class Result {
    kStay,         // a message was shown; the window stays open
    kClose,        // close the window
    kCloseRefill,  // close the window; the login's connection list changed and must be read again
  };

  // `registry` and `boxes` must outlive this object.
  ConnectionEditorController(registry::Registry& registry, desktop::MessageBoxes& boxes);

  // The window's showing: kNew fills the defaults of a new local connection; kOpen reads the
  // connection `name` from the registry. False, after a message, when `name` holds "\" (see
  // Aceptar) or its values cannot be read (also an empty name: the list's own key holds no
  // connection values): the window is then not shown.
  bool Show(EditorMode mode, std::string name);

  EditorFields& fields() { return fields_; }
  const EditorFields& fields() const { return fields_; }

  // "Tipo de conexión:" changed to `position`: the server input is enabled for "Remota" only.
  void TypeChanged(int position);

  // Where Enter in `field` moves the focus.
  EditorField NextField(EditorField field) const;

  // "Aceptar": writes "Tipo de acceso", "Protocolo", "Directorio de datos" and "Nombre del
  // servidor" (empty for a local connection), in that order, under the name of the connection
  // (kOpen) or the name typed (kNew), in one change of the registry file. A name that is empty or
  // holds "\" is refused with a message, as is a value that cannot be written, which leaves the
  // file as it was.
  Result Aceptar();

  // "Eliminar...": deletes, without asking, the connection named in the name input, with everything
  // below it; a failed delete is not reported. The list's key itself is never deleted: an empty
  // name is refused with a message.
  Result Eliminar();

 private:
  // Whether `name` may name a connection: kRefused, with the message that says why, when it is
  // empty or blank or holds "\".
  static Status CheckName(std::string_view name);
  // Fills the inputs from the connection key `key` of connection_name_, all of them or, when a
  // value cannot be read, none.
  Status Read(const std::string& key);

  registry::Registry& registry_;
  desktop::MessageBoxes& boxes_;
  EditorMode mode_ = EditorMode::kNew;
  std::string connection_name_;  // NombreConexion
  EditorFields fields_;
};

}  // namespace tarv::connection
