#ifndef TARV_SERVICE_BUILDERS_PAYLOAD_DIALECT_H_
#define TARV_SERVICE_BUILDERS_PAYLOAD_DIALECT_H_

#include <string>
#include <string_view>

namespace tarv::service::builders {

// One way in which a database value enters a document (see value_forms.h).
// Every form leaves its value safe inside the platform's JSON body.
using ValueForm = std::string (*)(std::string_view value);

// What sets apart two programs that fill the same article and customer
// documents: the service's builders and the configurator's initial load. All
// else (elements, their order, values, free fields, pictures) is shared.
struct PayloadDialect {
  // Trimmed and escaped with the program's own EscapeString: the form of most
  // texts.
  ValueForm escaped = nullptr;

  // The forms of the article's Impuesto, Notas (NOTAS_VENTAS), Estatus and of
  // the ClaveAlterna of its alternate keys.
  ValueForm article_impuesto = nullptr;
  ValueForm article_notas = nullptr;
  ValueForm article_estatus = nullptr;
  ValueForm article_clave_alterna = nullptr;

  // The name of the customer's currency (:MONEDA_ID) and payment terms
  // (:COND_PAGO_ID), first column.
  std::string_view currency_sql;
  std::string_view payment_terms_sql;
  // The forms of the customer's Email, LimiteCredito and CodigoPostal.
  ValueForm customer_email = nullptr;
  ValueForm customer_limite_credito = nullptr;
  ValueForm customer_codigo_postal = nullptr;
  // Whether the customer's Campos come before its Claves.
  bool customer_campos_before_claves = false;
};

// How the service's send cycles fill the documents.
extern const PayloadDialect kServiceDialect;

}  // namespace tarv::service::builders

#endif  // TARV_SERVICE_BUILDERS_PAYLOAD_DIALECT_H_
