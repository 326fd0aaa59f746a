/*
 * Holds the customer checks of an order or quote as ordered tables of field, rule, limit and
 * message, and runs them through RunCustomerChecks. Orders and quotes share one tail of length and
 * status checks. Their heads hold the same six checks and differ only in where the two
 * contact-length checks stand. CheckSalesCustomer chooses the head by ContactChecks and runs the
 * tail before it, so that a failure later in the fixed order outranks an earlier one.
 */
#include "restserver/orders/sales_customer_checks.h"

#include <span>

#include "restserver/writers/customer_checks.h"

namespace tarv::rest {

namespace {

using Check = CustomerCheck;
using Rule = CustomerCheck::Rule;

// Each check names the CustomerValues field it reads, its rule, a limit and the message it
// answers; the limit is 0 for the empty rule.
constexpr Check kNameEmpty{&CustomerValues::nombre, Rule::kEmpty, 0,
                           "El nombre del cliente es incorrecto."};
constexpr Check kRfcEmpty{&CustomerValues::rfc, Rule::kEmpty, 0, "El RFC es incorrecto."};
constexpr Check kStatusEmpty{&CustomerValues::estatus, Rule::kEmpty, 0,
                             "El estatus es incorrecto."};
constexpr Check kNameLength{&CustomerValues::nombre, Rule::kLongerThan, 200,
                            "El nombre excede el tamaño máximo."};
// Both heads use this check and the next; only their position in the head differs.
constexpr Check kContact1{&CustomerValues::contacto1, Rule::kLongerThan, 50,
                          "El contacto 1 excede el tamaño máximo de 50 caracteres."};
constexpr Check kContact2{&CustomerValues::contacto2, Rule::kLongerThan, 50,
                          "El contacto 2 excede el tamaño máximo de 50 caracteres."};

// The first checks, whose order differs between orders and quotes.
constexpr Check kOrderHead[] = {kNameEmpty,  kRfcEmpty, kStatusEmpty,
                                kNameLength, kContact1, kContact2};
// Quotes test the contacts right after the empty name, ahead of the RFC, status and name-length
// checks that orders run first.
constexpr Check kQuoteHead[] = {kNameEmpty, kContact1,    kContact2,
                                kRfcEmpty,  kStatusEmpty, kNameLength};

// The checks both run after the head, in this order.
constexpr Check kTail[] = {
    {&CustomerValues::rfc, Rule::kLongerThan, 18, "El R.F.C. excede el tamaño máximo."},
    {&CustomerValues::clave, Rule::kLongerThan, 20, "La clave excede el tamaño máximo."},
    {&CustomerValues::estatus, Rule::kLongerThan, 1, "El estatus excede el tamaño máximo."},
    {&CustomerValues::estatus, Rule::kNotAStatus, 0,
     "Estatus incorrecto, valores permitido A, C, V, B."},
    {&CustomerValues::tipo_cliente, Rule::kLongerThan, 50,
     "El tipo de cliente excede el tamaño máximo (50 caracteres)."},
    {&CustomerValues::zona, Rule::kLongerThan, 50,
     "La zona excede el tamaño máximo (50 caracteres)."},
    {&CustomerValues::calle, Rule::kLongerThan, 100,
     "La calle excede el tamaño máximo (100 caracteres)."},
    {&CustomerValues::colonia, Rule::kLongerThan, 100,
     "La colonia excede el tamaño máximo (100 caracteres)."},
    {&CustomerValues::ciudad, Rule::kLongerThan, 50,
     "La ciudad excede el tamaño máximo (50 caracteres)."},
    {&CustomerValues::estado, Rule::kLongerThan, 50, "El estado excede el tamaño máximo."},
    {&CustomerValues::pais, Rule::kLongerThan, 50,
     "El país excede el tamaño máximo (50 caracteres)."},
    {&CustomerValues::telefono1, Rule::kLongerThan, 35,
     "El teléfono1 excede el tamaño máximo (35 caracteres)."},
    {&CustomerValues::telefono2, Rule::kLongerThan, 35,
     "El teléfono2 excede el tamaño máximo (35 caracteres)."},
    {&CustomerValues::fax, Rule::kLongerThan, 35,
     "El fax excede el tamaño máximo (35 caracteres)."},
    {&CustomerValues::email, Rule::kLongerThan, 200,
     "El correo electrónico excede el tamaño máximo (200 caracteres)."},
    {&CustomerValues::moneda, Rule::kLongerThan, 30,
     "La moneda excede el tamaño máximo (30 caracteres)."},
    {&CustomerValues::condicion_pago, Rule::kLongerThan, 50,
     "La condición de pago excede el tamaño máximo (50 caracteres)."},
    {&CustomerValues::vendedor, Rule::kLongerThan, 50,
     "El vendedor excede el tamaño máximo (50 caracteres)."},
    {&CustomerValues::cobrador, Rule::kLongerThan, 100,
     "El cobrador excede el tamaño máximo (100 caracteres)."},
    {&CustomerValues::codigo_postal, Rule::kLongerThan, 10,
     "El código postal excede el tamaño máximo (10 caracteres)."},
    {&CustomerValues::via_embarque, Rule::kLongerThan, 50,
     "La vía de embarque excede el tamaño máximo (50 caracteres)."},
};

}  // namespace

// Takes the values after the caller has checked the empty key and looked the key up, so only field
// contents are judged here.
Status CheckSalesCustomer(const CustomerValues& values, ContactChecks contacts) {
  // The tail runs first because it comes later in the fixed order, so its failure decides over any
  // head failure. Example: an empty name plus a 12-character postal code (limit 10) answers the
  // postal-code message.
  const Status tail = RunCustomerChecks(kTail, values);
  // When the tail fails, the head is not run at all.
  if (!tail.ok()) return tail;
  // kAfterNameLength selects the order head and any other value the quote head; the span only
  // views the static array.
  return RunCustomerChecks(contacts == ContactChecks::kAfterNameLength
                               ? std::span<const Check>(kOrderHead)
                               : std::span<const Check>(kQuoteHead),
                           values);
}

}  // namespace tarv::rest
