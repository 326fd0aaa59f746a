#include "restserver/orders/sales_lines.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/firebird/statement.h"
#include "restserver/call/server_stop.h"
#include "restserver/call/text_rules.h"
#include "restserver/orders/erp_lookups.h"
#include "restserver/writers/sql_values.h"
#include "restserver/writers/value_formats.h"

namespace tarv::rest {

namespace {

namespace Pedidos_XML = documents::inbound::Pedidos_XML;

constexpr char kRoundProd[] = "EXECUTE PROCEDURE ROUND_PROD(:UNIDADES, :PRECIO_UNITARIO, 0.01)";
constexpr char kArticleByName[] =
    "SELECT ARTICULO_ID, ESTATUS FROM ARTICULOS WHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ";
constexpr char kPrincipalKey[] =
    "SELECT A.CLAVE_ARTICULO \n"
    "FROM CLAVES_ARTICULOS A \n"
    "INNER JOIN ROLES_CLAVES_ARTICULOS B ON (A.ROL_CLAVE_ART_ID = B.ROL_CLAVE_ART_ID) \n"
    "WHERE A.ARTICULO_ID = :ARTICULO_ID \n"
    "AND B.ES_PPAL = 'S' ";

// The decimals of DOCTOS_VE_DET.UNIDADES (NUMERIC(18,5)) and PRECIO_UNITARIO (NUMERIC(18,6)).
constexpr int kUnitsDecimals = 5;
constexpr int kPriceDecimals = 6;

void ReplaceAll(std::string& text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
}

// `value` as a NUMERIC column with `decimals` stores it: rounded to them, half away from zero as
// the database rounds. A units or price value is checked so, or one too small for its column
// (0.000001 units) would pass as above 0 and be written as 0.
double AsStored(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

}  // namespace

SalesLines::SalesLines(fb::Transaction& transaction, const SalesDocumentWriter& writer)
    : transaction_(transaction), writer_(writer) {}

Status SalesLines::Write(const Pedidos_XML::TXMLDetallesType& detalles, int docto_ve_id,
                         int almacen_id, Status so_far) const {
  const int count = detalles.Count();
  for (int i = 0; i < count; ++i) {
    // A long document left by a stopping server ends at the next line, not at its commit.
    ThrowIfStopGraceEnded();
    so_far = WriteOne(detalles.Get_Detalle(i), docto_ve_id, almacen_id, so_far);
  }
  return so_far;
}

Status SalesLines::WriteOne(const Pedidos_XML::TXMLDetalleType& detalle, int docto_ve_id,
                            int almacen_id, Status so_far) const {
  // The line's checks each replace the running failure; the last failing one decides.
  const auto fail = [&](const std::string& reason) { so_far = Status::Refused(reason); };
  const std::string nombre = TrimValue(detalle.Get_NombreArticulo());
  const std::string prefix = "Error en el artículo " + nombre + ": ";
  if (nombre.empty()) fail("Ingrese el nombre del artículo.");
  if (!FitsColumn(nombre, kArticleNameLimit)) fail(prefix + "El nombre excede el tamaño máximo.");

  // The four numbers are converted as received, without trimming.
  std::string unidades_text = detalle.Get_Unidades();
  std::string precio_text = detalle.Get_Precio();
  std::optional<double> unidades = ParseDecimal(unidades_text);
  std::optional<double> precio = ParseDecimal(precio_text);
  if (!unidades) {
    fail(prefix + "El valor de las unidades es incorrecto.");
  } else if (AsStored(*unidades, kUnitsDecimals) <= 0) {
    fail(prefix + "Ingrese las unidades.");
  }
  if (!precio) {
    fail(prefix + "El precio unitario es incorrecto.");
  } else if (AsStored(*precio, kPriceDecimals) <= 0) {
    fail(prefix + "Ingrese el precio unitario.");
  }

  // A product the ERP refuses is tried once more with the other decimal
  // separator, as the platform may have sent "," for ".".
  if (so_far.ok() && !RoundsWell(*unidades, *precio)) {
    std::string marker;
    if (precio_text.find(',') != std::string::npos) {
      ReplaceAll(precio_text, ',', '.');
      ReplaceAll(unidades_text, ',', '.');
      marker = "1";
    } else if (precio_text.find('.') != std::string::npos) {
      ReplaceAll(precio_text, '.', ',');
      ReplaceAll(unidades_text, '.', ',');
      marker = "2";
    }
    unidades = ParseDecimal(unidades_text);
    precio = ParseDecimal(precio_text);
    if (!unidades || !precio || !RoundsWell(*unidades, *precio)) {
      fail(
          prefix +
          "El múltiplo entre las unidades y el importe unitario generan un total no permitido. Verifique su "
          "importe y unidades. " +
          precio_text + " : " + unidades_text + " - " + marker);
    }
  }

  const std::optional<double> descuento = ParseDecimal(detalle.Get_Descuento());
  if (!descuento) {
    fail(prefix + "El valor del descuento es incorrecto.");
  } else if (*descuento > 100) {
    fail(prefix + "El valor del descuento no puede ser mayor al 100%");
  } else if (*descuento < 0) {
    fail(prefix + "El valor del descuento no puede ser menor a 0");
  }
  const std::string importe_text = detalle.Get_Importe();
  const std::optional<double> importe = ParseDecimal(importe_text);
  if (!importe) fail(prefix + "El total de la partida es incorrecto. :" + importe_text);

  if (!so_far.ok()) return so_far;
  int articulo_id = 0;
  {
    fb::Statement article(transaction_, kArticleByName);
    Bind(article, {{"NOMBRE", nombre}});
    article.Open();
    if (article.Fetch()) {
      articulo_id = static_cast<int>(article.GetInt("ARTICULO_ID"));
      if (!article.IsNull("ESTATUS") && article.GetText("ESTATUS") == "B") {
        return Status::Refused("El artículo " + nombre + " está dado de baja.");
      }
    }
  }
  if (articulo_id == 0)
    return Status::Refused("El artículo " + nombre + " no se encuentra registrado en Microsip.");

  SalesLine line;
  line.docto_ve_id = docto_ve_id;
  line.articulo_id = articulo_id;
  line.almacen_id = almacen_id;
  line.unidades = *unidades;
  line.precio_unitario = *precio;
  line.descuento = *descuento;
  line.imp_total = *importe;
  line.clave_art = FirstText(transaction_, kPrincipalKey,
                             {{"ARTICULO_ID", std::int64_t{articulo_id}}}, "CLAVE_ARTICULO");
  line.notas = TrimValue(detalle.Get_Notas());
  const Result<int> written = writer_.DetallePedido(line);
  if (!written.ok()) return written.status().WithPrefix(prefix);
  if (*written == 0) return Status::Failed(prefix);
  return so_far;
}

bool SalesLines::RoundsWell(double unidades, double precio) const {
  try {
    ExecuteSql(transaction_, kRoundProd, {{"UNIDADES", unidades}, {"PRECIO_UNITARIO", precio}});
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace tarv::rest
