// The quote and last-purchase-date texts, written by hand rather than
// through a document. Every value goes in with "&", "<" and ">" as entities.
// The quote's values lose "&amp;%" as read, before that escape: the post of
// a quote keeps the text as it is, so that a "&%" a user typed, which the
// escape turns into "&amp;%", arrives as typed.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"
#include "service/builders/builders.h"
#include "service/builders/free_fields.h"
#include "service/builders/lookup.h"
#include "service/builders/value_forms.h"
#include "service/platform/platform_envelope.h"

namespace tarv::service::builders {

namespace {

constexpr std::string_view kQuoteSql =
    "SELECT A.DOCTO_VE_ID, A.CLIENTE_ID, A.CLAVE_CLIENTE, B.NOMBRE AS CLIENTE, A.ALMACEN_ID, \n"
    "C.NOMBRE AS ALMACEN, A.FECHA, A.FOLIO, A.MONEDA_ID, A.FECHA_VIGENCIA_ENTREGA, D.NOMBRE AS CONDICION, \n"
    "A.VENDEDOR_ID, A.DESCRIPCION, E.CALLE, A.VIA_EMBARQUE_ID, F.NOMBRE MONEDA, G.NOMBRE VENDEDOR, H.NOMBRE VIA\n"
    "FROM DOCTOS_VE A \n"
    "LEFT JOIN CLIENTES B ON (A.CLIENTE_ID = B.CLIENTE_ID) \n"
    "LEFT JOIN ALMACENES C ON (A.ALMACEN_ID = C.ALMACEN_ID) \n"
    "LEFT JOIN CONDICIONES_PAGO D ON (A.COND_PAGO_ID = D.COND_PAGO_ID) \n"
    "LEFT JOIN DIRS_CLIENTES E ON (A.DIR_CLI_ID = E.DIR_CLI_ID) \n"
    "LEFT JOIN MONEDAS F ON (A.MONEDA_ID = F.MONEDA_ID) \n"
    "LEFT JOIN VENDEDORES G ON (A.VENDEDOR_ID = G.VENDEDOR_ID) \n"
    "LEFT JOIN VIAS_EMBARQUE H ON (A.VIA_EMBARQUE_ID = H.VIA_EMBARQUE_ID) \n"
    "WHERE A.DOCTO_VE_ID = :DOCTO_VE_ID ";
constexpr std::string_view kQuoteLinesSelect =
    "SELECT A.ARTICULO_ID, A.CLAVE_ARTICULO, B.NOMBRE ARTICULO, B.UNIDAD_VENTA, \n"
    "A.UNIDADES, A.PRECIO_UNITARIO, A.DSCTO_ART, A.PRECIO_TOTAL_NETO, A.NOTAS, A.ROL, A.DOCTO_VE_DET_ID \n"
    "FROM DOCTOS_VE_DET A \n"
    "INNER JOIN ARTICULOS B ON (A.ARTICULO_ID = B.ARTICULO_ID) \n";
constexpr std::string_view kQuoteLinesWhere = "WHERE A.DOCTO_VE_ID = :DOCTO_VE_ID ";
constexpr std::string_view kQuoteLineWhere = "WHERE A.DOCTO_VE_DET_ID = :DOCTO_VE_DET_ID ";
constexpr std::string_view kSubLinesSql =
    "SELECT SUB_MOVTO_VE_ID FROM SUB_MOVTOS_VE WHERE DOCTO_VE_DET_ID = :DOCTO_VE_DET_ID ";
constexpr std::string_view kPurchaseSql =
    "SELECT A.ARTICULO_ID, B.NOMBRE, C.FECHA, C.FOLIO \n"
    "FROM DOCTOS_CM_DET A \n"
    "LEFT JOIN ARTICULOS B ON (A.ARTICULO_ID = B.ARTICULO_ID) \n"
    "LEFT JOIN DOCTOS_CM C ON (A.DOCTO_CM_ID = C.DOCTO_CM_ID) \n"
    "WHERE A.DOCTO_CM_ID = :DOCTO_CM_ID \n"
    "GROUP BY A.ARTICULO_ID, B.NOMBRE, C.FECHA, C.FOLIO ";

// Appends <tag>value</tag>, the value's markup characters as entities.
void AppendElement(std::string& text, std::string_view tag, std::string_view value) {
  text.append("<")
      .append(tag)
      .append(">")
      .append(XmlText(value))
      .append("</")
      .append(tag)
      .append(">");
}

// Appends an element of the quote: <tag>value</tag>, "&amp;%" dropped from
// the value as read (as the post drops it from the documents it sends), then
// the value's markup characters as entities.
void AppendQuoteElement(std::string& text, std::string_view tag, std::string_view value) {
  AppendElement(text, tag, RemoveAmpPercent(value));
}

// An element of a hand-built text: its tag, the field it shows and the form
// the value takes.
struct TextElement {
  std::string_view tag;
  std::string_view field;
  std::string (*form)(std::string_view);
};

// The ten elements of a quote line, also of a kit component's line.
constexpr TextElement kLineElements[] = {
    {"IdMicrosipArticulo", "ARTICULO_ID", Trimmed}, {"ClaveArticulo", "CLAVE_ARTICULO", Escaped},
    {"NombreArticulo", "ARTICULO", Escaped},        {"Notas", "NOTAS", Escaped},
    {"UnidadMedida", "UNIDAD_VENTA", Escaped},      {"Unidades", "UNIDADES", Trimmed},
    {"Precio", "PRECIO_UNITARIO", Trimmed},         {"Descuento", "DSCTO_ART", Trimmed},
    {"Importe", "PRECIO_TOTAL_NETO", Trimmed},      {"Rol", "ROL", Trimmed},
};

// The fifteen elements of a quote's header.
constexpr TextElement kHeaderElements[] = {
    {"IdMicrosipCliente", "CLIENTE_ID", Trimmed},
    {"ClaveCliente", "CLAVE_CLIENTE", Escaped},
    {"NombreCliente", "CLIENTE", Escaped},
    {"IdMicrosipAlmacen", "ALMACEN_ID", Trimmed},
    {"NombreAlmacen", "ALMACEN", Escaped},
    {"IdMicrosipCotizacion", "DOCTO_VE_ID", Trimmed},
    {"FechaCotizacion", "FECHA", Trimmed},
    {"FolioCotizacion", "FOLIO", Trimmed},
    {"Moneda", "MONEDA", Escaped},
    {"Vigencia", "FECHA_VIGENCIA_ENTREGA", Trimmed},
    {"Condiciones", "CONDICION", Escaped},
    {"Vendedor", "VENDEDOR", Trimmed},
    {"Descripcion", "DESCRIPCION", Escaped},
    {"DirEnvio", "CALLE", Escaped},
    {"ViaEmbarque", "VIA", Trimmed},
};

// Appends `elements` of the quote with the values of the current row of
// `row`, or with empty values when `row` has none.
template <std::size_t N>
void AppendElements(std::string& text, const TextElement (&elements)[N], const fb::Statement& row,
                    bool has_row) {
  for (const TextElement& element : elements) {
    AppendQuoteElement(text, element.tag,
                       has_row ? element.form(row.GetText(element.field)) : std::string());
  }
}

void AppendHeader(std::string& text, const fb::Statement& quote) {
  text += "<Encabezado>";
  AppendElements(text, kHeaderElements, quote, true);
  text += "</Encabezado>";
}

void AppendFreeFields(std::string& text, FreeFieldReader& free_fields, int docto_ve_id) {
  text += "<Campos>";
  for (const FreeField& field : free_fields.Read(kQuoteFields, docto_ve_id)) {
    text += "<Campo>";
    AppendQuoteElement(text, "Tipo", Escaped(field.tipo));
    AppendQuoteElement(text, "Nombre", Escaped(field.nombre));
    if (!field.is_list) {
      AppendQuoteElement(text, "Valor", Escaped(field.valor));
    } else {
      text += "<Valores>";
      for (const std::string& entry : field.entries) {
        text += "<ValorLista>";
        AppendQuoteElement(text, "Atri", Raw(entry));
        text += "</ValorLista>";
      }
      text += "</Valores>";
      AppendQuoteElement(text, "Seleccionado", Escaped(field.seleccionado));
    }
    text += "</Campo>";
  }
  text += "</Campos>";
}

void AppendLines(std::string& text, fb::Transaction& read, int docto_ve_id) {
  text += "<Detalles>";
  fb::Statement lines(read, std::string(kQuoteLinesSelect) + std::string(kQuoteLinesWhere));
  lines.SetInt("DOCTO_VE_ID", docto_ve_id);
  lines.Open();
  while (lines.Fetch()) {
    text += "<Detalle>";
    const std::string rol(TrimControlAndBlank(lines.GetText("ROL")));
    if (rol == "J" || rol == "N") AppendElements(text, kLineElements, lines, true);
    if (rol == "J") {
      // A kit line's components are lines of their own, reached through SUB_MOVTOS_VE.
      text += "<Componentes>";
      fb::Statement sub_lines(read, kSubLinesSql);
      sub_lines.SetInt("DOCTO_VE_DET_ID", lines.GetInt("DOCTO_VE_DET_ID"));
      sub_lines.Open();
      fb::Statement component(read, std::string(kQuoteLinesSelect) + std::string(kQuoteLineWhere));
      while (sub_lines.Fetch()) {
        component.SetInt("DOCTO_VE_DET_ID", sub_lines.GetInt("SUB_MOVTO_VE_ID"));
        text += "<Componente>";
        const bool found = fb::ReadFirstRow(component, [&](const fb::Statement& row) {
          AppendElements(text, kLineElements, row, true);
        });
        if (!found) AppendElements(text, kLineElements, component, false);
        text += "</Componente>";
      }
      text += "</Componentes>";
    }
    text += "</Detalle>";
  }
  text += "</Detalles>";
}

}  // namespace

Result<std::string> Builders::BuildCotizaciones(int docto_ve_id) {
  return Build([&] {
    std::string text = "<Cotizaciones>";
    fb::Statement quote(read_, kQuoteSql);
    quote.SetInt("DOCTO_VE_ID", docto_ve_id);
    std::string header;
    if (fb::ReadFirstRow(quote, [&](const fb::Statement& row) { AppendHeader(header, row); })) {
      text += "<Cotizacion>" + header;
      AppendFreeFields(text, free_fields_, docto_ve_id);
      AppendLines(text, read_, docto_ve_id);
      text += "</Cotizacion>";
    }
    return text + "</Cotizaciones>";
  });
}

UltimasFechasCompras TextoUltimasFechasCompras(fb::Transaction& read, int docto_cm_id) {
  UltimasFechasCompras result;
  result.text = "<UltimasFechasCompras>";
  fb::Statement purchase(read, kPurchaseSql);
  purchase.SetInt("DOCTO_CM_ID", docto_cm_id);
  purchase.Open();
  for (bool first = true; purchase.Fetch(); first = false) {
    if (first) result.folio = purchase.GetText("FOLIO");
    result.text += "<UltimaFechaCompra>";
    AppendElement(result.text, "IdMicrosip", Raw(purchase.GetText("ARTICULO_ID")));
    AppendElement(result.text, "Nombre", Raw(purchase.GetText("NOMBRE")));
    AppendElement(result.text, "UltimaFecha", Raw(purchase.GetText("FECHA")));
    result.text += "</UltimaFechaCompra>";
  }
  result.text += "</UltimasFechasCompras>";
  return result;
}

}  // namespace tarv::service::builders
