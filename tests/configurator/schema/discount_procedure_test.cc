// QXTARV_GET_DSCTO_ART against the fixture's discount policies, price lists and article maxima.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "configurator/schema/product_schema.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "tests/configurator/schema/schema_test_company.h"

namespace tarv::schema {
namespace {

using testing::SchemaTestCompany;

// The one customer that every policy is written for and every procedure call asks about.
constexpr int kCustomer = 900701;

// A policy of the fixture's GET_POLS_DSCTO_ART for the test customer and one article.
struct Policy {
  // Stored as the policy's NOMBRE. The final version matches it against customer price policy
  // names, as FinalVersionPricesThroughTheCustomersPolicyList shows, so the name affects the
  // result.
  std::string name;
  std::string list;  // price list id, or "NULL" for a discount-only policy
  // Percent as SQL number text, spliced into the insert as given.
  std::string discount;
  char exclusive;  // 'S' or 'N'
  char kind;       // 'C' customer, 'V' volume, 'P' promotion
};

// What the procedure returns; numbers as text, "NULL" for a NULL.
struct Discount {
  // Fields follow the order in which Ask reads the output columns. == compares the exact text, so
  // a value that GetText formats differently counts as a mismatch.
  std::string price, price_name, total, capped, customer, volume, promotion;
  bool operator==(const Discount&) const = default;
};

// gtest finds this through argument-dependent lookup, so a failed EXPECT_EQ on Discount prints the
// seven fields.
void PrintTo(const Discount& d, std::ostream* out) {
  *out << "{price " << d.price << ", name " << d.price_name << ", total " << d.total << ", capped "
       << d.capped << ", cli " << d.customer << ", vol " << d.volume << ", promo " << d.promotion
       << "}";
}

struct DiscountCase {
  std::string name;
  std::vector<Policy> policies;
  std::string maximum;  // the article's maximum discount, "" for none (100)
  // Worked examples from the cases. Non-exclusive discounts of 10 and 20 compound as 1 - 0.90 ×
  // 0.80 = 0.28, giving a total of 28. With 30 and 20 the compound is 44, which exceeds the
  // maximum of 25, so the total is 25, FUE_TOPADO is S, the customer share is 25 and volume is 0.
  Discount expected;
};

// Price lists 900801 "Lista chica" (position 11, price 100) and 900802 "Lista grande" (position 12,
// price 80) price every article of the cases.
const std::vector<DiscountCase> kCases = {
    {"no policy", {}, "", {"0", "NULL", "0", "N", "0", "0", "0"}},
    {"exclusive discount-only policies: the largest, all for the customer; the rest is hidden",
     {{"Exclusiva 10", "NULL", "10", 'S', 'V'},
      {"Exclusiva 15", "NULL", "15", 'S', 'P'},
      {"Volumen", "NULL", "20", 'N', 'V'},
      {"Con lista", "900801", "5", 'N', 'C'}},
     "",
     {"0", "NULL", "15", "N", "15", "0", "0"}},
    {"non-exclusive discount-only policies compound",
     {{"Cliente", "NULL", "10", 'N', 'C'}, {"Volumen", "NULL", "20", 'N', 'V'}},
     "28",
     {"0", "NULL", "28", "N", "10", "20", "0"}},
    {"a price-list policy beats the discount-only ones",
     {{"Cliente", "NULL", "10", 'N', 'C'}, {"Lista grande", "900802", "5", 'N', 'V'}},
     "",
     {"80", "Lista grande", "5", "N", "0", "5", "0"}},
    {"between lists the smaller position wins",
     {{"Lista grande", "900802", "8", 'N', 'C'}, {"Lista chica", "900801", "3", 'N', 'P'}},
     "",
     {"100", "Lista chica", "3", "N", "0", "0", "3"}},
    {"on the same list the larger discount wins",
     {{"Lista grande 4", "900802", "4", 'N', 'C'}, {"Lista grande 6", "900802", "6", 'N', 'C'}},
     "",
     {"80", "Lista grande", "6", "N", "6", "0", "0"}},
    {"a discount above the article's maximum is capped and given to the customer",
     {{"Cliente", "NULL", "30", 'N', 'C'}, {"Volumen", "NULL", "20", 'N', 'V'}},
     "25",
     {"0", "NULL", "25", "S", "25", "0", "0"}},
};

// Each test installs either the full plan or the plan up to step 1014 on its own fresh company, so
// the two procedure versions run against identical data.
class DiscountProcedureTest : public ::testing::Test {
 protected:
  void Install(const SchemaPlan& plan) {
    testing::InstallSchema(company_, plan);
    // Removes every existing policy, so the procedure sees only the ones the cases insert.
    company_.Execute("DELETE FROM POLITICAS_DSCTOS_ARTICULOS");
    // Positions 11 and 12 decide between lists. The case "between lists the smaller position wins"
    // expects 900801 at price 100 over 900802 at 80, even though 900801's policy carries the
    // smaller discount.
    company_.Execute(
        "INSERT INTO PRECIOS_EMPRESA (PRECIO_EMPRESA_ID, NOMBRE, POSICION) VALUES (900801, 'Lista chica', 11)");
    company_.Execute(
        "INSERT INTO PRECIOS_EMPRESA (PRECIO_EMPRESA_ID, NOMBRE, POSICION) VALUES (900802, 'Lista grande', 12)");
    // Customer currency 1 matches the MONEDA_ID of the price rows that PrepareArticle writes.
    company_.Execute("INSERT INTO CLIENTES (CLIENTE_ID, NOMBRE, MONEDA_ID) VALUES (" +
                     std::to_string(kCustomer) + ", 'Cliente con politicas', 1)");
  }

  // A new article priced in both lists, with the case's policies and maximum.
  int PrepareArticle(const DiscountCase& discount_case) {
    // Pre-increment, so the first article is 900711. A new article per case keeps each case's
    // policies and maximum apart from the others in the same company.
    const std::string article = std::to_string(++last_article_);
    company_.Execute("INSERT INTO ARTICULOS (ARTICULO_ID, NOMBRE) VALUES (" + article +
                     ", 'Articulo " + article + "')");
    // Price row ids are the article id with a digit appended, 9007111 and 9007112 for article
    // 900711, so they stay distinct across articles.
    company_.Execute(
        "INSERT INTO PRECIOS_ARTICULOS (PRECIO_ARTICULO_ID, ARTICULO_ID, PRECIO_EMPRESA_ID, PRECIO, "
        "MONEDA_ID) VALUES (" +
        article + "1, " + article + ", 900801, 100, 1)");
    company_.Execute(
        "INSERT INTO PRECIOS_ARTICULOS (PRECIO_ARTICULO_ID, ARTICULO_ID, PRECIO_EMPRESA_ID, PRECIO, "
        "MONEDA_ID) VALUES (" +
        article + "2, " + article + ", 900802, 80, 1)");
    // An empty maximum writes no row at all, rather than a row with 100.
    if (!discount_case.maximum.empty()) {
      company_.Execute("INSERT INTO DSCTOS_MAX_ARTICULOS (ARTICULO_ID, DSCTO_MAX) VALUES (" +
                       article + ", " + discount_case.maximum + ")");
    }
    // Policy ids run from 900901 across all cases of a test. A list of "NULL" is spliced unquoted,
    // so the policy gets a NULL PRECIO_EMPRESA_ID.
    for (const Policy& policy : discount_case.policies) {
      company_.Execute(
          "INSERT INTO POLITICAS_DSCTOS_ARTICULOS (POLITICA_DSCTO_ART_ID, NOMBRE, CLIENTE_ID, ARTICULO_ID, "
          "PRECIO_EMPRESA_ID, DESCUENTO, ES_EXCLUSIVO, TIPO_DSCTO) VALUES (" +
          std::to_string(++last_policy_) + ", '" + policy.name + "', " + std::to_string(kCustomer) +
          ", " + article + ", " + policy.list + ", " + policy.discount + ", '" + policy.exclusive +
          "', '" + policy.kind + "')");
    }
    return last_article_;
  }

  // Calls the procedure as SYSDBA, each call in its own transaction with the current date and
  // time, and reads its output row.
  Discount Ask(int article) {
    fb::Transaction transaction(company_.sysdba());
    transaction.Start();
    fb::Statement call(
        transaction,
        "EXECUTE PROCEDURE QXTARV_GET_DSCTO_ART(:CLIENTE, :ARTICULO, CURRENT_DATE, CURRENT_TIME, 1, 0)");
    call.SetInt("CLIENTE", kCustomer);
    call.SetInt("ARTICULO", article);
    call.Execute();
    // A NULL output becomes the text "NULL", so a missing price name compares equal to the
    // expected "NULL" rather than to an empty string.
    auto text = [&call](const char* field) {
      return call.IsNull(field) ? "NULL" : call.GetText(field);
    };
    return {text("PRECIO_UNITARIO"), text("NOMBRE_PRECIO"), text("DESCUENTO"),
            text("FUE_TOPADO"),      text("DESCUENTO_CLI"), text("DESCUENTO_VOL"),
            text("DESCUENTO_PROMO")};
  }

  SchemaTestCompany company_;
  int last_article_ = 900710;
  int last_policy_ = 900900;
};

// All cases run in one company, each on its own article.
TEST_F(DiscountProcedureTest, FinalVersionFollowsThePolicies) {
  Install(ProductSchema());
  for (const DiscountCase& discount_case : kCases) {
    EXPECT_EQ(Ask(PrepareArticle(discount_case)), discount_case.expected) << discount_case.name;
  }
}

// The same cases and expectations on the plan that ends at step 1014, so both versions must agree
// on them.
TEST_F(DiscountProcedureTest, FirstVersionFollowsThePolicies) {
  Install(testing::ProductSchemaUpTo(1014));
  for (const DiscountCase& discount_case : kCases) {
    EXPECT_EQ(Ask(PrepareArticle(discount_case)), discount_case.expected) << discount_case.name;
  }
}

// Without a price-list policy, the final version still prices the article: with the list the
// customer has under the customer price policy named like the last policy read. The first version
// gives no price.
TEST_F(DiscountProcedureTest, FinalVersionPricesThroughTheCustomersPolicyList) {
  Install(ProductSchema());
  company_.Execute(
      "INSERT INTO POLITICAS_PRECIOS_CLIENTES (POLITICA_DSCTO_ART_CLI_ID, NOMBRE) VALUES (900951, 'Mayoreo')");
  company_.Execute(
      "INSERT INTO PRECIOS_CLI_CLI (PRECIO_CLI_CLI_ID, POLITICA_DSCTO_ART_CLI_ID, CLIENTE_ID, "
      "PRECIO_EMPRESA_ID) VALUES (900961, 900951, " +
      std::to_string(kCustomer) + ", 900802)");
  // A discount-only policy named like the customer price policy 'Mayoreo', whose PRECIOS_CLI_CLI
  // row gives this customer list 900802. The price therefore comes from that list: 80, named
  // 'Lista grande'.
  const DiscountCase discount_case{"", {{"Mayoreo", "NULL", "10", 'N', 'C'}}, "", {}};
  EXPECT_EQ(Ask(PrepareArticle(discount_case)),
            (Discount{"80", "Lista grande", "10", "N", "10", "0", "0"}));

  // 'Sin lista' names no customer price policy, so no list is found and the price stays 0 with a
  // NULL name. The discount of 10 still applies.
  const DiscountCase unknown_policy{"", {{"Sin lista", "NULL", "10", 'N', 'C'}}, "", {}};
  EXPECT_EQ(Ask(PrepareArticle(unknown_policy)),
            (Discount{"0", "NULL", "10", "N", "10", "0", "0"}));
}

TEST_F(DiscountProcedureTest, FirstVersionGivesNoPriceWithoutAPriceListPolicy) {
  Install(testing::ProductSchemaUpTo(1014));
  company_.Execute(
      "INSERT INTO POLITICAS_PRECIOS_CLIENTES (POLITICA_DSCTO_ART_CLI_ID, NOMBRE) VALUES (900951, 'Mayoreo')");
  company_.Execute(
      "INSERT INTO PRECIOS_CLI_CLI (PRECIO_CLI_CLI_ID, POLITICA_DSCTO_ART_CLI_ID, CLIENTE_ID, "
      "PRECIO_EMPRESA_ID) VALUES (900961, 900951, " +
      std::to_string(kCustomer) + ", 900802)");
  // The same data as the final-version test, but here the price stays 0.
  const DiscountCase discount_case{"", {{"Mayoreo", "NULL", "10", 'N', 'C'}}, "", {}};
  EXPECT_EQ(Ask(PrepareArticle(discount_case)), (Discount{"0", "NULL", "10", "N", "10", "0", "0"}));
}

}  // namespace
}  // namespace tarv::schema
