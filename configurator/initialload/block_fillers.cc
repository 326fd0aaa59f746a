/*
 * Fills the block-upload XML documents with one customer, article or kit per call, all reading
 * through the upload's read transaction. The constructor chains the shared readers: catalogue
 * texts feed the free-field reader, which feeds BlockLookups. ArticleCustomerItems is built over
 * BlockLookups and the texts and builds customers and articles. Kits take their own path: they
 * query the article and its components directly and format each component's units through
 * TwoDecimals.
 */
#include "configurator/initialload/block_fillers.h"

#include <algorithm>

#include "configurator/initialload/load_dialect.h"
#include "documents/catalogues/articulos.h"
#include "documents/catalogues/articulos_kit.h"
#include "documents/catalogues/clientes.h"
#include "platform/firebird/statement.h"
#include "platform/status/failure.h"
#include "service/builders/value_forms.h"

namespace tarv::configurator::initialload {
namespace {

namespace Articulos = documents::catalogues::Articulos;
namespace Articulos_kit = documents::catalogues::Articulos_kit;
namespace Clientes = documents::catalogues::Clientes;

// The article's main query with the line that keeps kits only.
constexpr std::string_view kKitSql =
    "SELECT A.ES_JUEGO,  A.ARTICULO_ID, A.NOMBRE, A.UNIDAD_VENTA, A.CONTENIDO_UNIDAD_COMPRA, \n"
    "A.ES_ALMACENABLE, A.NOTAS_VENTAS, L.NOMBRE LINEA, A.ESTATUS \n"
    "FROM ARTICULOS A  \n"
    "LEFT JOIN LINEAS_ARTICULOS L ON (A.LINEA_ARTICULO_ID = L.LINEA_ARTICULO_ID) \n"
    "WHERE (A.ARTICULO_ID = :ARTICULO_ID) \n"
    "AND A.ES_JUEGO = 'S' ";

constexpr std::string_view kComponentsSql =
    "SELECT COMPONENTE_ID, UNIDADES \n"
    "FROM LISTA_COMPONENTES(:ARTICULO_ID, 'N') ";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Works on the digits as text, so no binary rounding creeps in. Trace of "-1.005": the sign is set
// aside, whole "1", fraction "005", hundredths "100". The third decimal '5' rounds it up to "101",
// which gives "1.01" and then "-1.01". "1." reads as "1.00", while "", ".5", "+1" and "1e5" are
// refused.
Result<std::string> TwoDecimals(std::string_view decimal) {
  const std::string_view original = decimal;
  const bool negative = !decimal.empty() && decimal.front() == '-';
  if (negative) decimal.remove_prefix(1);
  const std::size_t point = decimal.find('.');
  std::string whole(decimal.substr(0, point));
  std::string fraction(point == std::string_view::npos ? std::string_view()
                                                       : decimal.substr(point + 1));
  if (whole.empty() || !std::all_of(whole.begin(), whole.end(), IsDigit) ||
      !std::all_of(fraction.begin(), fraction.end(), IsDigit)) {
    return Status::Refused("'" + std::string(original) + "' is not a valid floating point value");
  }
  // Pads the fraction to at least three digits so that fraction[2], the rounding digit, always
  // exists: "2" gets fraction "000".
  fraction.resize(std::max<std::size_t>(fraction.size(), 3), '0');
  // The digits to keep, as one number of hundredths, rounded on the third decimal.
  std::string hundredths = whole + fraction.substr(0, 2);
  // Carrying turns trailing nines to zeros. Example: "9.995" gives hundredths "999", which becomes
  // "000" with no digit left to bump, so a leading 1 makes "1000", that is "10.00".
  if (fraction[2] >= '5') {
    std::size_t i = hundredths.size();
    while (i > 0 && hundredths[i - 1] == '9') hundredths[--i] = '0';
    if (i == 0) {
      hundredths.insert(hundredths.begin(), '1');
    } else {
      ++hundredths[i - 1];
    }
  }
  std::string units = hundredths.substr(0, hundredths.size() - 2);
  // Strips leading zeros but always keeps one digit: "00012.5" gives "12.50", and "0.33333" keeps
  // units "0".
  units.erase(0, std::min(units.find_first_not_of('0'), units.size() - 1));
  const std::string text = units + "." + hundredths.substr(hundredths.size() - 2);
  // A value that rounds to zero loses its sign: "-0.001" gives "0.00", not "-0.00".
  return negative && text != "0.00" ? "-" + text : text;
}

// Members are built in declaration order, and each of the later ones takes a reference to an
// earlier one. Reordering the fields in the class would hand a reader an object not yet
// constructed.
BlockFillers::BlockFillers(fb::Transaction& read)
    : read_(read),
      texts_(read),
      free_fields_(read, texts_),
      lookups_(read, free_fields_),
      items_(lookups_, texts_, kInitialLoadDialect) {}

// Fills BlockLookups with the block's rows. The items_ builder was given lookups_ as its source,
// so this must run before Cliente or Articulo for the block's ids.
void BlockFillers::ReadCustomers(const std::vector<int>& ids) { lookups_.ReadCustomers(ids); }

void BlockFillers::ReadArticles(const std::vector<int>& ids) { lookups_.ReadArticles(ids); }

void BlockFillers::Cliente(int cliente_id, xml::Document& doc) {
  items_.AddCliente(cliente_id, Clientes::GetClientes(doc));
}

void BlockFillers::Articulo(int articulo_id, xml::Document& doc) {
  items_.AddArticulo(articulo_id, Articulos::GetArticulos(doc));
}

// Reads straight from read_ rather than from lookups_, so it does not depend on ReadArticles. An
// article that is not a kit yields no rows, and nothing is added.
void BlockFillers::ArticuloKit(int articulo_id, xml::Document& doc) {
  Articulos_kit::TXMLArticulos_kitType kits = Articulos_kit::GetArticulos_kit(doc);
  fb::Statement main(read_, kKitSql);
  main.SetInt("ARTICULO_ID", articulo_id);
  main.Open();
  while (main.Fetch()) {
    Articulos_kit::TXMLArticulo_kitType kit = kits.Add();
    kit.Set_IdMicrosip(static_cast<int>(main.GetInt("ARTICULO_ID")));
    kit.Set_Nombre(Escaped(main.GetText("NOMBRE")));
    kit.Set_Rol(service::builders::Trimmed(main.GetText("ES_JUEGO")));
    Articulos_kit::TXMLComponentesType componentes = kit.Get_Componentes();
    fb::Statement components(read_, kComponentsSql);
    // Takes the id back from the kit element just set, so the components belong to the row being
    // built.
    components.SetInt("ARTICULO_ID", kit.Get_IdMicrosip());
    components.Open();
    while (components.Fetch()) {
      Articulos_kit::TXMLComponenteType componente = componentes.Add();
      componente.Set_ArticuloID(static_cast<int>(components.GetInt("COMPONENTE_ID")));
      // No units read as none.
      const Result<std::string> unidades = components.IsNull("UNIDADES")
                                               ? Result<std::string>("0.00")
                                               : TwoDecimals(components.GetText("UNIDADES"));
      // A non-numeric UNIDADES aborts the whole filler with a Failure. Kits and components already
      // added to doc stay there.
      if (!unidades.ok()) throw Failure(unidades.status());
      componente.Set_Unidades(*unidades);
    }
  }
}

}  // namespace tarv::configurator::initialload
