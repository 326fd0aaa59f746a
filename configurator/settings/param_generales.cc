#include "configurator/settings/param_generales.h"

#include <exception>
#include <string>
#include <utility>

#include "configurator/settings/platform_probe.h"
#include "platform/firebird/statement.h"
#include "platform/ini/local_file_system.h"
#include "service/platform/platform_envelope.h"

namespace tarv::settings {
namespace {

// The folder as the page shows it: ending with exactly one separator.
std::string WithTrailingSeparator(const std::filesystem::path& folder) {
  std::string text = folder.string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

// A field's text as the page stores it: without characters of code 32 or below at either end.
std::string Trimmed(std::string_view text) {
  return std::string(service::TrimControlAndBlank(text));
}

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

bool ParamGenerales::Guarded(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    boxes_.Error(e.what());
    return false;
  }
}

void ParamGenerales::FormShow() {
  cerrar_sin_preguntar_ = true;
  Abrir();
}

void ParamGenerales::Abrir() {
  Guarded([&] {
    if (transaction_.IsActive()) transaction_.Rollback();
    transaction_.Start();

    series_ = ReadOrderSeries(transaction_);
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
    fields_.todos_los_clientes = opcion.empty() || opcion == "O";
    tipos_.Open();

    fields_.key = settings_.GetPrefer("Key");
    fields_.url_webservice = settings_.GetPrefer("UrlWebservice");
    fields_.key_qorin = settings_.GetPrefer("KeyQorin");
    fields_.num_reg = settings_.GetPrefer("Num_Reg");
    if (fields_.num_reg.empty()) fields_.num_reg = "100";
    fields_.path_conexion = WithTrailingSeparator(program_folder_);
  });
}

std::string ParamGenerales::SerieText() const {
  if (fields_.serie < 0 || static_cast<std::size_t>(fields_.serie) >= series_.size()) return "";
  return series_[static_cast<std::size_t>(fields_.serie)];
}

bool ParamGenerales::Guardar() {
  bool saved = false;
  Guarded([&] { saved = GuardarTodo(); });
  return saved;
}

bool ParamGenerales::GuardarTodo() {
  settings_.GuardaPrefer("Serie", SerieText());
  const std::optional<std::size_t> current = tipos_.current();
  std::string tipo_cliente_id;
  if (current && !tipos_.rows()[*current].nombre.empty()) {
    tipo_cliente_id = std::to_string(tipos_.rows()[*current].tipo_cliente_id.value_or(0));
  }
  settings_.GuardaPrefer("TipoClienteId", tipo_cliente_id);
  settings_.GuardaPrefer("OpcClientes", fields_.todos_los_clientes ? "O" : "T");
  if (!GuardarTipoActual()) return false;
  settings_.GuardaPrefer("Key", Trimmed(fields_.key));
  settings_.GuardaPrefer("UrlWebservice", Trimmed(fields_.url_webservice));
  settings_.GuardaPrefer("KeyQorin", Trimmed(fields_.key_qorin));
  settings_.GuardaPrefer("Num_Reg", Trimmed(fields_.num_reg));

  const std::string faltantes = VerifConfigOk();
  if (!faltantes.empty()) {
    boxes_.Information("Debe indicar los datos solicitados.\r" + faltantes);
    return false;
  }
  if (transaction_.IsActive()) transaction_.Commit();
  Abrir();
  boxes_.Information("La información se ha guardado correctamente.");
  cerrar_sin_preguntar_ = true;
  return true;
}

bool ParamGenerales::GuardarTipoActual() {
  if (fields_.todos_los_clientes || tipos_.rows().empty()) return true;
  tipos_.Edit();
  if (!tipos_.Post()) return false;
  if (tipos_.rows()[*tipos_.current()].tipo_cliente_id.value_or(0) == 0) tipos_.Delete();
  return true;
}

std::string ParamGenerales::VerifConfigOk() {
  std::vector<std::string_view> faltantes;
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
  Guarded([&] { ProbarConexionSorvel(platform_, settings_, boxes_); });
}

void ParamGenerales::GuardarArchivo() {
  if (fields_.url_webservice.empty()) {
    boxes_.Information("Indique el url del webservice.");
    return;
  }
  const bool written = Guarded([&] {
    ini::LocalFileSystem files;
    files.WriteFileAtomically((program_folder_ / "qrnUrl.txt").string(),
                              Trimmed(fields_.url_webservice) + "\r\n", ini::FileAccess::kShared);
  });
  if (written) boxes_.Information("Archivo guardado correctamente.");
}

void ParamGenerales::VerifSiCambio(std::string_view nombre, std::string_view valor_actual) {
  Guarded([&] {
    if (cerrar_sin_preguntar_ && settings_.GetPrefer(nombre) != valor_actual)
      cerrar_sin_preguntar_ = false;
  });
}

bool ParamGenerales::FormCloseQuery() {
  if (!cerrar_sin_preguntar_ && !boxes_.Confirm("¿Desea ignorar los cambios realizados?"))
    return false;
  Guarded([&] {
    if (transaction_.IsActive()) transaction_.Rollback();
  });
  return true;
}

void ParamGenerales::AgregarTipo() { tipos_.Append(); }

void ParamGenerales::ElegirTipo(std::size_t position, std::string nombre) {
  Guarded([&] {
    tipos_.SetCurrent(position);
    tipos_.SetNombre(std::move(nombre));
    tipos_.Post();
  });
}

void ParamGenerales::CancelarTipo() { tipos_.Cancel(); }

void ParamGenerales::EliminarTipo() {
  Guarded([&] { tipos_.Delete(); });
}

void ParamGenerales::SeleccionarTipo(std::size_t position) { tipos_.SetCurrent(position); }

}  // namespace tarv::settings
