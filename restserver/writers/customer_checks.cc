/*
 * Keeps one table of customer checks, each naming a field by member pointer, a test, a length
 * limit and its place in each of three methods' orders. ChecksOf filters and sorts the table for
 * one method, Fails applies a test, MessageIn picks the wording, and CheckCustomer runs them all.
 * A failure does not stop the run but replaces the result, so the failing check latest in the
 * method's order is reported.
 */
#include "restserver/writers/customer_checks.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "restserver/call/text_rules.h"

namespace tarv::rest {

namespace {

// One customer check: the value it reads, what it tests, where each method runs it and its
// message.
struct CustomerCheck {
  enum class Test { kEmpty, kLongerThan, kNotAStatus };
  // The check's place in each method's order, from 1; 0 where the method does not run it.
  struct Places {
    // Within each method the non-zero places are distinct; since std::sort is not stable, two
    // equal places would run in no fixed order.
    int customer_method;
    int orders;
    int quotes;
  };

  // Member pointer into CustomerValues, read with .* in CheckCustomer.
  std::string CustomerValues::*value;
  Test test;
  std::size_t limit;  // kLongerThan: the most characters the value may hold
  Places places;
  const char* message;
  // The wording of orders and quotes where it is not `message`; nullptr where it is.
  const char* sales_message;
};

using Test = CustomerCheck::Test;
using V = CustomerValues;

// Every customer check, once.
constexpr CustomerCheck kCustomerChecks[] = {
    {&V::nombre, Test::kEmpty, 0, {1, 1, 1}, "El nombre del cliente es incorrecto.", nullptr},
    {&V::rfc, Test::kEmpty, 0, {2, 2, 4}, "El RFC es incorrecto.", nullptr},
    {&V::clave, Test::kEmpty, 0, {3, 0, 0}, "La clave del cliente es incorrecta.", nullptr},
    {&V::estatus, Test::kEmpty, 0, {4, 3, 5}, "El estatus es incorrecto.", nullptr},
    {&V::nombre,
     Test::kLongerThan,
     200,
     {5, 4, 6},
     "El nombre excede el tamaño máximo (200 caracteres).",
     "El nombre excede el tamaño máximo."},
    {&V::contacto1,
     Test::kLongerThan,
     50,
     {0, 5, 2},
     "El contacto 1 excede el tamaño máximo de 50 caracteres.",
     nullptr},
    {&V::contacto2,
     Test::kLongerThan,
     50,
     {0, 6, 3},
     "El contacto 2 excede el tamaño máximo de 50 caracteres.",
     nullptr},
    {&V::rfc,
     Test::kLongerThan,
     18,
     {6, 7, 7},
     "El R.F.C. excede el tamaño máximo (18 caracteres).",
     "El R.F.C. excede el tamaño máximo."},
    {&V::clave,
     Test::kLongerThan,
     20,
     {7, 8, 8},
     "La clave excede el tamaño máximo (20 caracteres).",
     "La clave excede el tamaño máximo."},
    {&V::estatus,
     Test::kLongerThan,
     1,
     {8, 9, 9},
     "El estatus excede el tamaño máximo (1 caracter).",
     "El estatus excede el tamaño máximo."},
    {&V::estatus,
     Test::kNotAStatus,
     0,
     {9, 10, 10},
     "Estatus incorrecto, valores permitido A, C, V, B.",
     nullptr},
    {&V::tipo_cliente,
     Test::kLongerThan,
     50,
     {10, 11, 11},
     "El tipo de cliente excede el tamaño máximo (50 caracteres).",
     nullptr},
    {&V::zona,
     Test::kLongerThan,
     50,
     {11, 12, 12},
     "La zona excede el tamaño máximo (50 caracteres).",
     nullptr},
    {&V::calle,
     Test::kLongerThan,
     100,
     {12, 13, 13},
     "La calle excede el tamaño máximo (100 caracteres).",
     nullptr},
    {&V::colonia,
     Test::kLongerThan,
     100,
     {13, 14, 14},
     "La colonia excede el tamaño máximo (100 caracteres).",
     nullptr},
    {&V::ciudad,
     Test::kLongerThan,
     50,
     {14, 15, 15},
     "La ciudad excede el tamaño máximo (50 caracteres).",
     nullptr},
    {&V::estado,
     Test::kLongerThan,
     50,
     {15, 16, 16},
     "El estado excede el tamaño máximo (50 caracteres).",
     "El estado excede el tamaño máximo."},
    {&V::pais,
     Test::kLongerThan,
     50,
     {16, 17, 17},
     "El país excede el tamaño máximo (50 caracteres).",
     nullptr},
    {&V::telefono1,
     Test::kLongerThan,
     35,
     {17, 18, 18},
     "El teléfono1 excede el tamaño máximo (35 caracteres).",
     nullptr},
    {&V::telefono2,
     Test::kLongerThan,
     35,
     {18, 19, 19},
     "El teléfono2 excede el tamaño máximo (35 caracteres).",
     nullptr},
    {&V::fax,
     Test::kLongerThan,
     35,
     {19, 20, 20},
     "El fax excede el tamaño máximo (35 caracteres).",
     nullptr},
    {&V::email,
     Test::kLongerThan,
     200,
     {20, 21, 21},
     "El correo electrónico excede el tamaño máximo (200 caracteres).",
     nullptr},
    {&V::moneda,
     Test::kLongerThan,
     30,
     {21, 22, 22},
     "La moneda excede el tamaño máximo (30 caracteres).",
     nullptr},
    {&V::condicion_pago,
     Test::kLongerThan,
     50,
     {22, 23, 23},
     "La condición de pago excede el tamaño máximo (50 caracteres).",
     nullptr},
    {&V::vendedor,
     Test::kLongerThan,
     50,
     {23, 24, 24},
     "El vendedor excede el tamaño máximo (50 caracteres).",
     nullptr},
    {&V::cobrador,
     Test::kLongerThan,
     100,
     {24, 25, 25},
     "El cobrador excede el tamaño máximo (100 caracteres).",
     nullptr},
    {&V::codigo_postal,
     Test::kLongerThan,
     10,
     {25, 26, 26},
     "El código postal excede el tamaño máximo (10 caracteres).",
     nullptr},
    {&V::via_embarque,
     Test::kLongerThan,
     50,
     {26, 27, 27},
     "La vía de embarque excede el tamaño máximo (50 caracteres).",
     nullptr},
};

// Picks the method's column of places; the final 0 treats a value outside the three cases as not
// run.
int PlaceIn(const CustomerCheck& check, CustomerChecksOf method) {
  switch (method) {
    case CustomerChecksOf::kCustomerMethod:
      return check.places.customer_method;
    case CustomerChecksOf::kOrders:
      return check.places.orders;
    case CustomerChecksOf::kQuotes:
      return check.places.quotes;
  }
  return 0;
}

// Example: the name-length check gives orders and quotes the wording without the limit and the
// customer method the one with it; checks with no sales_message use one wording everywhere.
const char* MessageIn(const CustomerCheck& check, CustomerChecksOf method) {
  if (method == CustomerChecksOf::kCustomerMethod || check.sales_message == nullptr)
    return check.message;
  return check.sales_message;
}

bool Fails(const CustomerCheck& check, const std::string& value) {
  switch (check.test) {
    case Test::kEmpty:
      return value.empty();
    case Test::kLongerThan:
      // Length is measured with CharacterCount, not std::string::size.
      return CharacterCount(value) > check.limit;
    case Test::kNotAStatus:
      // The comparison is exact, so lowercase letters fail. An empty status fails both this check
      // and kEmpty, and this one, later in every order, gives the message.
      return value != "A" && value != "B" && value != "C" && value != "V";
  }
  return false;
}

// The checks `method` runs, in its order.
std::vector<const CustomerCheck*> ChecksOf(CustomerChecksOf method) {
  std::vector<const CustomerCheck*> checks;
  for (const CustomerCheck& check : kCustomerChecks) {
    // Place 0 leaves a check out: the customer method skips the contact lengths, and orders and
    // quotes skip the empty-key check.
    if (PlaceIn(check, method) > 0) checks.push_back(&check);
  }
  // Example: quotes run the contact lengths (places 2 and 3) before the empty-RFC check (place 4).
  std::sort(checks.begin(), checks.end(), [method](const CustomerCheck* a, const CustomerCheck* b) {
    return PlaceIn(*a, method) < PlaceIn(*b, method);
  });
  return checks;
}

}  // namespace

Status CheckCustomer(const CustomerValues& values, CustomerChecksOf method) {
  // The default Status stands when nothing fails. Example: an empty name (place 1) and an
  // over-long e-mail (place 20) give the e-mail message.
  Status last_failure;
  for (const CustomerCheck* check : ChecksOf(method)) {
    if (Fails(*check, values.*check->value))
      last_failure = Status::Refused(MessageIn(*check, method));
  }
  return last_failure;
}

}  // namespace tarv::rest
