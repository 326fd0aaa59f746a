// The general parameters page without its widgets: the settings it shows, saves and checks.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/settings/customer_type_list.h"
#include "configurator/settings/settings_rows.h"
#include "platform/desktop/message_boxes.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/transaction.h"
#include "platform/https/https_client.h"
#include "platform/status/result.h"

namespace tarv::settings {

// What the page's controls hold. The widgets copy every edit here; Abrir() fills it.
struct ParamGeneralesFields {
  int serie = -1;                  // position in series(); -1 while the chooser is empty
  bool todos_los_clientes = true;  // "Todos los clientes", else the listed types
  std::string key;                 // eKey
  std::string url_webservice;      // eURLwebservice
  std::string key_qorin;           // KeyQorin: kept, never shown
  std::string num_reg;             // eNumReg
  std::string path_conexion;       // ePathConexion: the program's folder with one trailing "/"
};

// TfmParamGenerales's logic. All its database work runs in one transaction of its own on the
// company connection, started by Abrir(), committed only by a successful Guardar(), rolled back by
// Abrir() and by an agreed close; everything runs on the caller's thread. Every failure ends in a
// message box: database and file failures in an error box with their text, a type listed twice
// (kAlreadyExists) in an information box of its own.
class ParamGenerales {
 public:
  // All must outlive this object. `platform` carries the connection test; `program_folder` is where
  // qrnUrl.txt goes and what the folder field shows.
  ParamGenerales(fb::Attachment& company, desktop::MessageBoxes& boxes,
                 https::HttpsClient& platform, std::filesystem::path program_folder);

  // FormShow: nothing changed yet, then Abrir().
  void FormShow();

  // Abrir: restarts the page's transaction and reloads the series, the customer choice, the type
  // list, the key, address and block size ("100" when empty) and the folder field.
  void Abrir();

  // "Guardar": writes Serie, TipoClienteId, OpcClientes, posts the current type row when the listed
  // types are chosen (dropping it when it names no type), then Key, UrlWebservice, KeyQorin and
  // Num_Reg; checks what is required. Complete: commits, reloads and says so, and returns true (the
  // window then shows the page as Abrir leaves it, on its first tab). Incomplete: "Debe indicar los
  // datos solicitados.\r" and the missing items; nothing is committed.
  bool Guardar();

  // "Probar conexión": posts an empty shipping-method catalogue with the method "CargaInicial" to
  // the stored address with the stored key, and says whether the platform accepted it. An address
  // that is not https:// is refused before anything is sent.
  void ProbarConexion();

  // "Guardar a archivo": writes the address field, trimmed, as one CR LF line to qrnUrl.txt in the
  // program's folder.
  void GuardarArchivo();

  // VerifSiCambio: notes a change when the stored value of `nombre` differs from `valor_actual`.
  void VerifSiCambio(std::string_view nombre, std::string_view valor_actual);

  // FormCloseQuery: true when the page may close (asking "¿Desea ignorar los cambios realizados?"
  // after a noticed change); then the transaction is rolled back, losing what was not saved.
  bool FormCloseQuery();

  // The customer types of the grid. Changes go through the members below, which show failures.
  const CustomerTypeList& tipos() const { return tipos_; }
  void AgregarTipo();
  void ElegirTipo(std::size_t position, std::string nombre);
  void CancelarTipo();
  void EliminarTipo();
  void SeleccionarTipo(std::size_t position);

  ParamGeneralesFields& fields() { return fields_; }
  // SERIE of each order series, as the chooser lists them ("Sin serie" for '@').
  const std::vector<std::string>& series() const { return series_; }
  // The chooser's text: the chosen series, or empty.
  std::string SerieText() const;
  // True while no change of a stored value has been noticed since the last showing or save.
  bool cerrar_sin_preguntar() const { return cerrar_sin_preguntar_; }

  // For the service-connection dialog: the settings rows of the page's open transaction.
  SettingsRows& settings() { return settings_; }

 private:
  // Shows the failure of a user's action in an error box; true when `done` is OK.
  bool Shown(const Status& done);
  // VerifConfigOk: the missing required settings, read back through the page's transaction, as the
  // message lists them ("Serie de pedidos, Key."); empty when nothing is missing. Throws the
  // database's failures.
  std::string VerifConfigOk();
  // Guardar's work: true when everything was saved and committed; false when it stopped after
  // saying why. Throws the database's failures.
  Result<bool> GuardarTodo();
  // Save step for the type list: false when the current row could not be posted, after saying why.
  Result<bool> GuardarTipoActual();
  // Posts the type row in edit: true when written; false when its type is listed already, after
  // saying so (the row stays in edit).
  Result<bool> PostTipo();

  fb::Transaction transaction_;
  desktop::MessageBoxes& boxes_;
  https::HttpsClient& platform_;
  std::filesystem::path program_folder_;
  SettingsRows settings_{transaction_};
  CustomerTypeList tipos_{transaction_};
  ParamGeneralesFields fields_;
  std::vector<std::string> series_;
  bool cerrar_sin_preguntar_ = true;
};

}  // namespace tarv::settings
