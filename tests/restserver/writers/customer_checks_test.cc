// The customer checks of the three methods that run them, each walked row by row in the method's
// order with the method's wording: every bound at its limit and one past it, every pair of checks
// failing together (the later one decides), and the values a method leaves unchecked.
#include "restserver/writers/customer_checks.h"

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tarv::rest {
namespace {

using V = CustomerValues;

// Each kind of check a row can describe. Breaking() turns each kind into a value that fails it,
// and only kLongerThan uses the row's limit.
enum class Rule { kEmpty, kLongerThan, kNotAStatus };

// One check of one method. Each table lists its rows in the order the method runs its checks, and
// the pair test relies on that order to know which message wins.
struct Row {
  // A pointer to a member, so one table can break any field of a copy through values.*row.value.
  std::string V::*value;
  Rule rule;
  // Counted in characters: kLongerThan refuses limit + 1 characters and accepts exactly limit.
  // Rows of the other two rules leave it at 0.
  std::size_t limit;
  std::string message;
};

// REST_NUEVO_CLIENTE.
const std::vector<Row> kCustomerMethodRows = {
    {&V::nombre, Rule::kEmpty, 0, "El nombre del cliente es incorrecto."},
    {&V::rfc, Rule::kEmpty, 0, "El RFC es incorrecto."},
    {&V::clave, Rule::kEmpty, 0, "La clave del cliente es incorrecta."},
    {&V::estatus, Rule::kEmpty, 0, "El estatus es incorrecto."},
    {&V::nombre, Rule::kLongerThan, 200, "El nombre excede el tamaño máximo (200 caracteres)."},
    {&V::rfc, Rule::kLongerThan, 18, "El R.F.C. excede el tamaño máximo (18 caracteres)."},
    {&V::clave, Rule::kLongerThan, 20, "La clave excede el tamaño máximo (20 caracteres)."},
    {&V::estatus, Rule::kLongerThan, 1, "El estatus excede el tamaño máximo (1 caracter)."},
    {&V::estatus, Rule::kNotAStatus, 0, "Estatus incorrecto, valores permitido A, C, V, B."},
    {&V::tipo_cliente, Rule::kLongerThan, 50,
     "El tipo de cliente excede el tamaño máximo (50 caracteres)."},
    {&V::zona, Rule::kLongerThan, 50, "La zona excede el tamaño máximo (50 caracteres)."},
    {&V::calle, Rule::kLongerThan, 100, "La calle excede el tamaño máximo (100 caracteres)."},
    {&V::colonia, Rule::kLongerThan, 100, "La colonia excede el tamaño máximo (100 caracteres)."},
    {&V::ciudad, Rule::kLongerThan, 50, "La ciudad excede el tamaño máximo (50 caracteres)."},
    {&V::estado, Rule::kLongerThan, 50, "El estado excede el tamaño máximo (50 caracteres)."},
    {&V::pais, Rule::kLongerThan, 50, "El país excede el tamaño máximo (50 caracteres)."},
    {&V::telefono1, Rule::kLongerThan, 35, "El teléfono1 excede el tamaño máximo (35 caracteres)."},
    {&V::telefono2, Rule::kLongerThan, 35, "El teléfono2 excede el tamaño máximo (35 caracteres)."},
    {&V::fax, Rule::kLongerThan, 35, "El fax excede el tamaño máximo (35 caracteres)."},
    {&V::email, Rule::kLongerThan, 200,
     "El correo electrónico excede el tamaño máximo (200 caracteres)."},
    {&V::moneda, Rule::kLongerThan, 30, "La moneda excede el tamaño máximo (30 caracteres)."},
    {&V::condicion_pago, Rule::kLongerThan, 50,
     "La condición de pago excede el tamaño máximo (50 caracteres)."},
    {&V::vendedor, Rule::kLongerThan, 50, "El vendedor excede el tamaño máximo (50 caracteres)."},
    {&V::cobrador, Rule::kLongerThan, 100, "El cobrador excede el tamaño máximo (100 caracteres)."},
    {&V::codigo_postal, Rule::kLongerThan, 10,
     "El código postal excede el tamaño máximo (10 caracteres)."},
    {&V::via_embarque, Rule::kLongerThan, 50,
     "La vía de embarque excede el tamaño máximo (50 caracteres)."},
};

// The rows orders and quotes share after their first checks.
std::vector<Row> SalesTail() {
  // These three lengths carry messages without the "(n caracteres)" suffix that the customer
  // method's rows have.
  std::vector<Row> rows = {
      {&V::rfc, Rule::kLongerThan, 18, "El R.F.C. excede el tamaño máximo."},
      {&V::clave, Rule::kLongerThan, 20, "La clave excede el tamaño máximo."},
      {&V::estatus, Rule::kLongerThan, 1, "El estatus excede el tamaño máximo."},
  };
  // From the status letter on, both say what the customer method says, but for the state.
  for (std::size_t i = 8; i < kCustomerMethodRows.size(); ++i)
    rows.push_back(kCustomerMethodRows[i]);
  // The state appears once in kCustomerMethodRows, so matching by member rewrites exactly one
  // copied row.
  for (Row& row : rows) {
    if (row.value == &V::estado) row.message = "El estado excede el tamaño máximo.";
  }
  // Returned by value, so each Joined call appends its own copy.
  return rows;
}

// Heads of the order and quote tables. Neither has an empty-key row, and the unchecked-values test
// shows that an empty key passes both.
const Row kNameEmpty{&V::nombre, Rule::kEmpty, 0, "El nombre del cliente es incorrecto."};
const Row kRfcEmpty{&V::rfc, Rule::kEmpty, 0, "El RFC es incorrecto."};
const Row kStatusEmpty{&V::estatus, Rule::kEmpty, 0, "El estatus es incorrecto."};
// Same bound as the customer method's name row, but with the shorter message.
const Row kNameLength{&V::nombre, Rule::kLongerThan, 200, "El nombre excede el tamaño máximo."};
// The contacts are bounded only for orders and quotes. The customer method accepts 300 characters
// in them.
const Row kContact1{&V::contacto1, Rule::kLongerThan, 50,
                    "El contacto 1 excede el tamaño máximo de 50 caracteres."};
const Row kContact2{&V::contacto2, Rule::kLongerThan, 50,
                    "El contacto 2 excede el tamaño máximo de 50 caracteres."};

// Head first, then the shared tail. kCustomerMethodRows is defined earlier in this file, so it is
// built before SalesTail() reads it.
std::vector<Row> Joined(std::vector<Row> head) {
  for (const Row& row : SalesTail()) head.push_back(row);
  return head;
}

// REST_NUEVO_PEDIDO: the contacts after the name's length.
const std::vector<Row> kOrderRows =
    Joined({kNameEmpty, kRfcEmpty, kStatusEmpty, kNameLength, kContact1, kContact2});
// REST_NUEVO_MODIF_COTIZACION: the contacts right after the empty name.
const std::vector<Row> kQuoteRows =
    Joined({kNameEmpty, kContact1, kContact2, kRfcEmpty, kStatusEmpty, kNameLength});

// Passes every method. The members left empty pass too, since no other member has a kEmpty row and
// an empty string is within every length bound.
CustomerValues Valid() {
  V v;
  v.nombre = "Cliente";
  v.rfc = "XAXX010101000";
  v.clave = "C-1";
  v.estatus = "A";
  return v;
}

// `count` characters, the last a two-byte "ñ": bounds count characters, not bytes.
std::string Characters(std::size_t count) { return std::string(count - 1, 'x') + "ñ"; }

// The value that breaks `row`.
std::string Breaking(const Row& row) {
  switch (row.rule) {
    case Rule::kEmpty:
      return "";
    case Rule::kLongerThan:
      // A worked example: the RFC's limit 18 gives Characters(19), which is 18 'x' plus "ñ", so 19
      // characters in 20 bytes.
      return Characters(row.limit + 1);
    case Rule::kNotAStatus:
      // One character, so it passes the status length bound of 1 and fails only the letter set.
      return "X";
  }
  return "";
}

// An empty or too long status also breaks the status letter, which is checked after both and so
// decides: their own messages never show.
bool HiddenByStatusLetter(const Row& row) {
  // Matches both the empty-status row and the status-length row of every table, but not the letter
  // row itself, which keeps its own message.
  return row.value == &V::estatus && row.rule != Rule::kNotAStatus;
}
// Must equal the message of the kNotAStatus row in kCustomerMethodRows, which SalesTail() copies
// into the other two tables.
constexpr char kStatusLetter[] = "Estatus incorrecto, valores permitido A, C, V, B.";

struct Method {
  const char* name;
  CustomerChecksOf checks;
  // Points at the tables at namespace scope, which live for the whole test run.
  const std::vector<Row>* rows;
};
const Method kMethods[] = {
    {"customer method", CustomerChecksOf::kCustomerMethod, &kCustomerMethodRows},
    {"orders", CustomerChecksOf::kOrders, &kOrderRows},
    {"quotes", CustomerChecksOf::kQuotes, &kQuoteRows},
};

// The actual message is streamed onto the kind check, so a wrong kind still shows which refusal
// came back.
void ExpectRefused(const Status& status, const std::string& message) {
  EXPECT_EQ(status.kind(), Status::Kind::kRefused) << status.message();
  EXPECT_EQ(status.message(), message);
}

TEST(CustomerChecks, EachRowAloneAtItsLimitAndOnePast) {
  for (const Method& method : kMethods) {
    EXPECT_TRUE(CheckCustomer(Valid(), method.checks).ok()) << method.name;
    for (std::size_t i = 0; i < method.rows->size(); ++i) {
      const Row& row = (*method.rows)[i];
      SCOPED_TRACE(std::string(method.name) + ", row " + std::to_string(i + 1) + ": " +
                   row.message);
      CustomerValues values = Valid();
      // Only this one member differs from Valid(), so only this row fails, plus the letter check
      // for status rows.
      values.*row.value = Breaking(row);
      ExpectRefused(CheckCustomer(values, method.checks),
                    HiddenByStatusLetter(row) ? kStatusLetter : row.message);
      if (row.rule == Rule::kLongerThan) {
        // At the limit the byte count is one over it, because the "ñ" takes two bytes. For the
        // key's limit of 20, that is 19 'x' plus "ñ", 21 bytes. The value passes only if the
        // method counts characters.
        values.*row.value = Characters(row.limit);
        // Characters(1) is "ñ" alone, which is not an allowed letter. The status's at-limit case
        // therefore uses a letter that is in the set.
        if (row.value == &V::estatus) values.estatus = "V";
        EXPECT_TRUE(CheckCustomer(values, method.checks).ok());
      }
    }
  }
}

TEST(CustomerChecks, EachStatusLetter) {
  for (const Method& method : kMethods) {
    for (const char* letter : {"A", "B", "C", "V"}) {
      CustomerValues values = Valid();
      values.estatus = letter;
      EXPECT_TRUE(CheckCustomer(values, method.checks).ok()) << method.name << " " << letter;
    }
    // Lower case, an unknown letter, two letters and empty all get the letter message. "AB" and ""
    // also fail earlier checks, but the letter check runs later and decides.
    for (const char* letter : {"a", "X", "AB", ""}) {
      CustomerValues values = Valid();
      values.estatus = letter;
      ExpectRefused(CheckCustomer(values, method.checks), kStatusLetter);
    }
  }
}

// Every two checks of different values failing together: the later one in the method's order
// decides.
TEST(CustomerChecks, TheLaterOfAnyTwoFailingChecksDecides) {
  for (const Method& method : kMethods) {
    const std::vector<Row>& rows = *method.rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      for (std::size_t j = i + 1; j < rows.size(); ++j) {
        // Two rows of one member cannot both be broken by one value, for example an empty name and
        // a name that is too long. Hidden status rows are skipped because the letter check would
        // decide instead.
        if (rows[i].value == rows[j].value || HiddenByStatusLetter(rows[i]) ||
            HiddenByStatusLetter(rows[j]))
          continue;
        SCOPED_TRACE(std::string(method.name) + ": rows " + std::to_string(i + 1) + " and " +
                     std::to_string(j + 1));
        CustomerValues values = Valid();
        values.*rows[i].value = Breaking(rows[i]);
        values.*rows[j].value = Breaking(rows[j]);
        // j is later than i, so its message wins. For example, in the customer method an empty
        // name together with a type of 51 characters gives the type's message.
        ExpectRefused(CheckCustomer(values, method.checks), rows[j].message);
      }
    }
  }
}

TEST(CustomerChecks, ValuesAMethodLeavesUnchecked) {
  // 300 characters is more than every limit in the tables, the largest being 200, so any length
  // check on these members would refuse.
  const std::string long_text(300, 'n');
  for (const Method& method : kMethods) {
    CustomerValues values = Valid();
    // None of these five members has a row in any table.
    for (std::string V::*value :
         {&V::num_int, &V::num_ext, &V::poblacion, &V::referencia, &V::limite_credito}) {
      values.*value = long_text;
    }
    // Only the customer method leaves the contacts unbounded. The other two tables bound them at
    // 50.
    if (method.checks == CustomerChecksOf::kCustomerMethod) {
      values.contacto1 = values.contacto2 = long_text;
    } else {
      values.clave.clear();  // orders and quotes check the key themselves, with its look-up
    }
    EXPECT_TRUE(CheckCustomer(values, method.checks).ok()) << method.name;
  }
}

}  // namespace
}  // namespace tarv::rest
