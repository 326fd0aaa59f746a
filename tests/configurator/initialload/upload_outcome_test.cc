/*
 * Checks how per-catalogue upload outcomes become Spanish failure text. FailureClause gives an
 * empty string for a catalogue that was fully accepted. It gives a refusal clause when
 * not_accepted is set and a stop clause when stopped is set, and joins the two with "; " when both
 * hold. RunClosingLine keeps the non-empty clauses in run order and wraps them in one closing
 * sentence, or returns empty when there are none.
 */
#include "configurator/initialload/upload_outcome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarv::configurator::initialload {
namespace {

// Each row pairs an outcome with the exact clause expected. Outcomes without a row name are worded
// for the whole catalogue. With a row name, blocks are counted and the singular "bloque" is used
// when blocks is 1, and stopped_at names the row where sending stopped. When stopped_at is 0 the
// stop is blamed on an error, and when rows_left is 0 the "quedaron" part is dropped. With
// rows_left 1 the singular row name is expected.
TEST(UploadOutcomeTest, EachFailureSaysWhatDidNotReachThePlatform) {
  const struct {
    const char* what;
    UploadOutcome outcome;
    std::string clause;
  } cases[] = {
      {"a catalogue accepted", {.catalogue = "monedas", .blocks = 1}, ""},
      {"a catalogue refused",
       {.catalogue = "monedas", .blocks = 1, .not_accepted = 1},
       "Sorvel no aceptó el catálogo de monedas"},
      {"a catalogue never sent",
       {.catalogue = "vías de embarque", .stopped = true},
       "el catálogo de vías de embarque no se envió"},
      {"every block accepted", {.catalogue = "clientes", .row = "cliente", .blocks = 5}, ""},
      {"blocks refused",
       {.catalogue = "clientes", .row = "cliente", .blocks = 5, .not_accepted = 2},
       "Sorvel no aceptó 2 de 5 bloques de clientes"},
      {"the one block refused",
       {.catalogue = "clientes", .row = "cliente", .blocks = 1, .not_accepted = 1},
       "Sorvel no aceptó 1 de 1 bloque de clientes"},
      {"stopped by an article",
       {.catalogue = "artículos",
        .row = "artículo",
        .stopped = true,
        .stopped_at = 5,
        .rows_left = 7},
       "el envío de artículos se detuvo en el artículo 5 y quedaron 7 artículos sin enviar"},
      {"stopped with one row left",
       {.catalogue = "artículos kits",
        .row = "artículo kit",
        .stopped = true,
        .stopped_at = 6,
        .rows_left = 1},
       "el envío de artículos kits se detuvo en el artículo kit 6 y quedaron 1 artículo kit sin enviar"},
      {"refused, then stopped by an error",
       {.catalogue = "clientes",
        .row = "cliente",
        .blocks = 2,
        .not_accepted = 1,
        .stopped = true,
        .rows_left = 40},
       "Sorvel no aceptó 1 de 2 bloques de clientes; el envío de clientes se detuvo por un error y quedaron 40 "
       "clientes sin enviar"},
      {"stopped after its last row",
       {.catalogue = "clientes", .row = "cliente", .blocks = 2, .stopped = true},
       "el envío de clientes se detuvo por un error"},
  };
  // The case's label is streamed into the failure message, so a failing row of the table can be
  // identified.
  for (const auto& c : cases) EXPECT_EQ(FailureClause(c.outcome), c.clause) << c.what;
}

TEST(UploadOutcomeTest, ARunEndsWithItsFailuresInOrderOrWithNothingWhenThereIsNone) {
  const UploadOutcome accepted{.catalogue = "monedas", .blocks = 1};
  const UploadOutcome refused{.catalogue = "almacenes", .blocks = 1, .not_accepted = 1};
  const UploadOutcome stopped{.catalogue = "artículos",
                              .row = "artículo",
                              .stopped = true,
                              .stopped_at = 5,
                              .rows_left = 7};
  // Accepted outcomes add nothing, so two of them give an empty line.
  EXPECT_EQ(RunClosingLine({accepted, accepted}), "");
  // The two failures keep their input order, are joined by "; " and close with a period. The
  // accepted outcomes around them leave no trace.
  EXPECT_EQ(
      RunClosingLine({accepted, refused, stopped, accepted}),
      "La carga inicial terminó con errores: Sorvel no aceptó el catálogo de almacenes; el envío de artículos "
      "se detuvo en el artículo 5 y quedaron 7 artículos sin enviar.");
}

}  // namespace
}  // namespace tarv::configurator::initialload
