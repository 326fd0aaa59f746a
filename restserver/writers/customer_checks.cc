#include "restserver/writers/customer_checks.h"

#include "restserver/call/text_rules.h"

namespace tarv::rest {

namespace {

using Check = CustomerCheck;
using Rule = CustomerCheck::Rule;

constexpr Check kChecks[] = {
    {&CustomerValues::nombre, Rule::kEmpty, 0, "El nombre del cliente es incorrecto."},
    {&CustomerValues::rfc, Rule::kEmpty, 0, "El RFC es incorrecto."},
    {&CustomerValues::clave, Rule::kEmpty, 0, "La clave del cliente es incorrecta."},
    {&CustomerValues::estatus, Rule::kEmpty, 0, "El estatus es incorrecto."},
    {&CustomerValues::nombre, Rule::kLongerThan, 200,
     "El nombre excede el tamaño máximo (200 caracteres)."},
    {&CustomerValues::rfc, Rule::kLongerThan, 18,
     "El R.F.C. excede el tamaño máximo (18 caracteres)."},
    {&CustomerValues::clave, Rule::kLongerThan, 20,
     "La clave excede el tamaño máximo (20 caracteres)."},
    {&CustomerValues::estatus, Rule::kLongerThan, 1,
     "El estatus excede el tamaño máximo (1 caracter)."},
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
    {&CustomerValues::estado, Rule::kLongerThan, 50,
     "El estado excede el tamaño máximo (50 caracteres)."},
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

bool Fails(const Check& check, const std::string& value) {
  switch (check.rule) {
    case Rule::kEmpty:
      return value.empty();
    case Rule::kLongerThan:
      return CharacterCount(value) > check.limit;
    case Rule::kNotAStatus:
      return value != "A" && value != "B" && value != "C" && value != "V";
  }
  return false;
}

}  // namespace

Status RunCustomerChecks(std::span<const CustomerCheck> checks, const CustomerValues& values) {
  Status result;
  for (const CustomerCheck& check : checks) {
    if (Fails(check, values.*check.value)) result = Status::Failed(check.message);
  }
  return result;
}

Status CheckCustomer(const CustomerValues& values) { return RunCustomerChecks(kChecks, values); }

}  // namespace tarv::rest
