#include "configurator/initialload/load_dialect.h"

#include "configurator/initialload/text_cleanup.h"
#include "service/builders/value_forms.h"
#include "service/platform/platform_envelope.h"

namespace tarv::configurator::initialload {
namespace {

using service::TrimControlAndBlank;

// Escaped as it stands, blanks kept.
std::string EscapedUntrimmed(std::string_view value) { return EscapeString(value); }

// Without characters 31 and 30, then trimmed and escaped.
std::string ValidEscaped(std::string_view value) {
  bool correcta = true;
  return Escaped(CadenaValida(value, correcta));
}

// Trimmed and escaped, without character 31. It is taken out first, before
// escaping would write it as \u001F; trimming would take it only from the
// ends, where it goes anyway.
std::string EscapedWithoutUnitSeparator(std::string_view value) {
  return Escaped(RemplazaCad("", "\x1F", value));
}

constexpr std::string_view kCurrencySql =
    "SELECT A.NOMBRE FROM MONEDAS A WHERE A.MONEDA_ID = :MONEDA_ID";
constexpr std::string_view kPaymentTermsSql =
    "SELECT A.NOMBRE FROM CONDICIONES_PAGO A WHERE A.COND_PAGO_ID = :COND_PAGO_ID";

}  // namespace

std::string Escaped(std::string_view value) { return EscapeString(TrimControlAndBlank(value)); }

const service::builders::PayloadDialect kInitialLoadDialect{
    .escaped = Escaped,
    .article_impuesto = EscapedUntrimmed,
    .article_notas = ValidEscaped,
    .article_estatus = service::builders::Raw,
    .article_clave_alterna = service::builders::Raw,
    .currency_sql = kCurrencySql,
    .payment_terms_sql = kPaymentTermsSql,
    .customer_email = EscapedWithoutUnitSeparator,
    .customer_limite_credito = Escaped,
    .customer_codigo_postal = Escaped,
    .customer_campos_before_claves = true,
};

}  // namespace tarv::configurator::initialload
