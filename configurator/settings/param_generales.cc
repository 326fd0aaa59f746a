/*
 * Runs the general parameters page in one transaction on the company connection. Abrir restarts
 * that transaction and loads the order series, the stored settings and the type list into the
 * fields. Guardar writes the setting rows through SettingsRows, posts the current customer type,
 * reads the required rows back through the same transaction and commits only when none is missing.
 * Each user action runs inside CatchingFailures and ends in Shown, which turns a failed status
 * into an error box. FormShow and a successful save set cerrar_sin_preguntar_, VerifSiCambio
 * clears it, and FormCloseQuery asks the user before rolling back.
 */
#include "configurator/settings/param_generales.h"

#include <string>
#include <utility>

#include "configurator/settings/platform_probe.h"
#include "platform/firebird/statement.h"
#include "platform/ini/local_file_system.h"
#include "platform/status/failure.h"
#include "service/platform/platform_envelope.h"

namespace tarv::settings {
namespace {

// The folder as the page shows it: ending with exactly one separator.
std::string WithTrailingSeparator(const std::filesystem::path& folder) {
  // Only '/' counts as a separator: "C:/prog" becomes "C:/prog/", "C:/prog/" stays as it is, and
  // an empty path becomes "/".
  std::string text = folder.string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

// A field's text as the page stores it: without characters of code 32 or below at either end.
std::string Trimmed(std::string_view text) {
  return std::string(service::TrimControlAndBlank(text));
}

// Lists the SERIE text of each order folio series (TIPO_DOCTO 'P'). A position in this vector is
// what fields_.serie holds, so Abrir and SerieText must index the same list.
std::vector<std::string> ReadOrderSeries(fb::Transaction& transaction) {
  fb::Statement query(transaction,
                      "SELECT A.FOLIO_VENTAS_ID,\n"
                      "IIF (A.SERIE='@','Sin serie',A.SERIE) SERIE,\n"
                      "A.TIPO_DOCTO, A.CONSECUTIVO\n"
                      "FROM FOLIOS_VENTAS A\n"
                      "WHERE A.TIPO_DOCTO = 'P' \n"
                      "ORDER BY SERIE");
  std::vector<std::string> series;
  query.Open();
  while (query.Fetch()) series.push_back(query.GetText("SERIE"));
  return series;
}

}  // namespace

ParamGenerales::ParamGenerales(fb::Attachment& company, desktop::MessageBoxes& boxes,
                               https::HttpsClient& platform, std::filesystem::path program_folder)
    : transaction_(company),
      boxes_(boxes),
      platform_(platform),
      program_folder_(std::move(program_folder)) {}

bool ParamGenerales::Shown(const Status& done) {
  if (!done.ok()) boxes_.Error(done.message());
  return done.ok();
}

void ParamGenerales::FormShow() {
  // A fresh showing counts as unchanged, so closing right after it asks nothing.
  cerrar_sin_preguntar_ = true;
  Abrir();
}

void ParamGenerales::Abrir() {
  Shown(CatchingFailures([&] {
    // Rolling back first drops anything posted but not saved, so each reload starts from the
    // committed rows and Start always runs on an inactive transaction.
    if (transaction_.IsActive()) transaction_.Rollback();
    transaction_.Start();

    series_ = ReadOrderSeries(transaction_);
    // The stored series is matched by exact text. A stored series that is not in the list selects
    // position 0, while an empty setting or an empty list leaves -1. For example, stored "B" with
    // {"A","B"} gives 1, and stored "Z" gives 0.
    const std::string serie = settings_.GetPrefer("Serie");
    fields_.serie = -1;
    if (!serie.empty() && !series_.empty()) {
      fields_.serie = 0;
      for (std::size_t i = 0; i < series_.size(); ++i) {
        if (series_[i] == serie) {
          fields_.serie = static_cast<int>(i);
          break;
        }
      }
    }

    const std::string opcion = settings_.GetPrefer("OpcClientes");
    // An empty or "O" choice means all customers; any other stored text, such as "T", selects the
    // listed types.
    fields_.todos_los_clientes = opcion.empty() || opcion == "O";
    // A failed type-list open ends the reload here with its status, so key, address, block size
    // and folder keep their previous values.
    if (Status opened = tipos_.Open(); !opened.ok()) return opened;

    fields_.key = settings_.GetPrefer("Key");
    fields_.url_webservice = settings_.GetPrefer("UrlWebservice");
    fields_.key_qorin = settings_.GetPrefer("KeyQorin");
    fields_.num_reg = settings_.GetPrefer("Num_Reg");
    // "100" is only the field's default; the Num_Reg row stays empty until the next save.
    if (fields_.num_reg.empty()) fields_.num_reg = "100";
    fields_.path_conexion = WithTrailingSeparator(program_folder_);
    return Status::OK();
  }));
}

std::string ParamGenerales::SerieText() const {
  // Guards against -1 and against a position left from a longer list. It returns empty text, so
  // Guardar stores an empty Serie and VerifConfigOk then reports it missing.
  if (fields_.serie < 0 || static_cast<std::size_t>(fields_.serie) >= series_.size()) return "";
  return series_[static_cast<std::size_t>(fields_.serie)];
}

bool ParamGenerales::Guardar() {
  // Shown reports a thrown database failure. saved is dereferenced only when its status is OK,
  // because && short-circuits.
  const Result<bool> saved = CatchingFailures([this] { return GuardarTodo(); });
  return Shown(saved.status()) && *saved;
}

Result<bool> ParamGenerales::GuardarTodo() {
  // Every GuardaPrefer writes into the page's open transaction. An early return below leaves these
  // rows pending and uncommitted.
  settings_.GuardaPrefer("Serie", SerieText());
  const std::optional<std::size_t> current = tipos_.current();
  std::string tipo_cliente_id;
  // A current row with an empty name stores an empty TipoClienteId; a named row without an id
  // stores "0".
  if (current && !tipos_.rows()[*current].nombre.empty()) {
    tipo_cliente_id = std::to_string(tipos_.rows()[*current].tipo_cliente_id.value_or(0));
  }
  settings_.GuardaPrefer("TipoClienteId", tipo_cliente_id);
  settings_.GuardaPrefer("OpcClientes", fields_.todos_los_clientes ? "O" : "T");
  const Result<bool> tipo_guardado = GuardarTipoActual();
  // A duplicate type or a failure stops the save before the key and address rows are written.
  if (!tipo_guardado.ok() || !*tipo_guardado) return tipo_guardado;
  settings_.GuardaPrefer("Key", Trimmed(fields_.key));
  settings_.GuardaPrefer("UrlWebservice", Trimmed(fields_.url_webservice));
  settings_.GuardaPrefer("KeyQorin", Trimmed(fields_.key_qorin));
  settings_.GuardaPrefer("Num_Reg", Trimmed(fields_.num_reg));

  // Reads the rows just written back through the same transaction, so it sees their uncommitted
  // values.
  const std::string faltantes = VerifConfigOk();
  if (!faltantes.empty()) {
    boxes_.Information("Debe indicar los datos solicitados.\r" + faltantes);
    return false;
  }
  if (transaction_.IsActive()) transaction_.Commit();
  // Abrir starts a new transaction and reloads, so the page keeps working in a live transaction
  // after the commit.
  Abrir();
  boxes_.Information("La información se ha guardado correctamente.");
  cerrar_sin_preguntar_ = true;
  return true;
}

Result<bool> ParamGenerales::GuardarTipoActual() {
  // With all customers chosen, or with no rows, there is no type row to post.
  if (fields_.todos_los_clientes || tipos_.rows().empty()) return true;
  tipos_.Edit();
  const Result<bool> posted = PostTipo();
  if (!posted.ok() || !*posted) return posted;
  // A row whose tipo_cliente_id is absent or 0 after posting is deleted, so no unnamed type stays
  // listed.
  if (tipos_.rows()[*tipos_.current()].tipo_cliente_id.value_or(0) == 0) {
    if (Status deleted = tipos_.Delete(); !deleted.ok()) return deleted;
  }
  return true;
}

Result<bool> ParamGenerales::PostTipo() {
  const Status posted = tipos_.Post();
  // Only kAlreadyExists becomes a false result with its own information box; other failures pass
  // up as a status for Shown's error box.
  if (posted.IsAlreadyExists()) {
    boxes_.Information("Este tipo de cliente ya se encuentra registrado.");
    return false;
  }
  if (!posted.ok()) return posted;
  return true;
}

std::string ParamGenerales::VerifConfigOk() {
  std::vector<std::string_view> faltantes;
  // Items appear in this fixed order. Missing Serie and Key gives "Serie de pedidos, Key.", and
  // nothing missing gives empty text. KeyQorin and Num_Reg are not required.
  if (settings_.GetPrefer("Serie").empty()) faltantes.push_back("Serie de pedidos");
  if (settings_.GetPrefer("Key").empty()) faltantes.push_back("Key");
  if (!fields_.todos_los_clientes && tipos_.rows().empty())
    faltantes.push_back("Los tipos de clientes");
  if (settings_.GetPrefer("UrlWebservice").empty()) faltantes.push_back("Webservice de Sorvel");
  std::string text;
  for (const std::string_view item : faltantes) {
    if (!text.empty()) text += ", ";
    text += item;
  }
  if (!text.empty()) text += ".";
  return text;
}

void ParamGenerales::ProbarConexion() {
  Shown(CatchingFailures([&] {
    // The test reads the address and key through settings_, so it uses the rows as last written in
    // the open transaction, not the unsaved field text.
    ProbarConexionSorvel(platform_, settings_, boxes_);
    return Status::OK();
  }));
}

void ParamGenerales::GuardarArchivo() {
  if (fields_.url_webservice.empty()) {
    boxes_.Information("Indique el url del webservice.");
    return;
  }
  // Writes the trimmed address field rather than the stored row, so an unsaved edit reaches the
  // file.
  const std::string path = (program_folder_ / "qrnUrl.txt").string();
  const Status written = ini::LocalFileSystem().WriteFileAtomically(
      path, Trimmed(fields_.url_webservice) + "\r\n", ini::FileAccess::kShared);
  if (!written.ok()) {
    boxes_.Error("No se puede guardar el archivo " + path + ": " + written.message() + ".");
    return;
  }
  boxes_.Information("Archivo guardado correctamente.");
}

void ParamGenerales::VerifSiCambio(std::string_view nombre, std::string_view valor_actual) {
  Shown(CatchingFailures([&] {
    // The flag only goes from true to false here; only FormShow or a successful save sets it back.
    if (cerrar_sin_preguntar_ && settings_.GetPrefer(nombre) != valor_actual)
      cerrar_sin_preguntar_ = false;
    return Status::OK();
  }));
}

bool ParamGenerales::FormCloseQuery() {
  // With no noticed change the page closes without asking; declining keeps the page open and the
  // transaction untouched.
  if (!cerrar_sin_preguntar_ && !boxes_.Confirm("¿Desea ignorar los cambios realizados?"))
    return false;
  Shown(CatchingFailures([&] {
    // The rollback discards every row and type posted since the last commit; a failure here is
    // shown but does not stop the close.
    if (transaction_.IsActive()) transaction_.Rollback();
    return Status::OK();
  }));
  return true;
}

void ParamGenerales::AgregarTipo() { tipos_.Append(); }

void ParamGenerales::ElegirTipo(std::size_t position, std::string nombre) {
  tipos_.SetCurrent(position);
  tipos_.SetNombre(std::move(nombre));
  // Choosing a type in the grid posts it at once; a duplicate leaves the row in edit after its
  // information box.
  Shown(PostTipo().status());
}

void ParamGenerales::CancelarTipo() { tipos_.Cancel(); }

void ParamGenerales::EliminarTipo() { Shown(tipos_.Delete()); }

void ParamGenerales::SeleccionarTipo(std::size_t position) { tipos_.SetCurrent(position); }

}  // namespace tarv::settings
