/*
 * Checks how RepeatedFailures decides which failure rows to write. For each subject it remembers
 * the last failure identity, holds back repeats within the interval while counting them, reports
 * recovery once, and drops the oldest subject when its memory is full. Time comes from a clock
 * function the fixture controls.
 */
#include "service/platform/repeated_failures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarv::service {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;

class RepeatedFailuresTest : public ::testing::Test {
 protected:
  // A failure of `subject` now; the row to write or "" when held back.
  std::string Fail(const std::string& subject, const std::string& failure, const std::string& row) {
    // The general description is fixed here and reappears in the recovery row.
    return failures_.Failed(subject, failure, "Error general, envió de clientes.", row)
        .value_or("");
  }

  // The fake clock starts 100 minutes past the epoch and moves only when a test advances it.
  RepeatedFailures::Clock::time_point now_ = RepeatedFailures::Clock::time_point{} + minutes(100);
  // The interval is five minutes, and the lambda reads now_ on each call, so advancing now_ moves
  // the clock the object sees.
  RepeatedFailures failures_{minutes(5), [this] { return now_; }};
};

TEST_F(RepeatedFailuresTest, TheSameFailureIsWrittenOnceAndThenOncePerIntervalWithItsCount) {
  EXPECT_EQ(Fail("BuscarClientes", "transporte 4", "fila 1"), "fila 1");
  // Twenty-nine repeats ten seconds apart reach 4 minutes 50 seconds, all within the interval, so
  // none is written.
  for (int tick = 1; tick < 30; ++tick) {
    now_ += seconds(10);
    EXPECT_EQ(Fail("BuscarClientes", "transporte 4", "fila"), "") << tick;
  }
  // The thirtieth repeat lands at exactly five minutes and is written; its count of 30 includes
  // itself and the 29 held back.
  now_ += seconds(10);
  EXPECT_EQ(Fail("BuscarClientes", "transporte 4", "fila 31"),
            "fila 31 (30 veces desde el registro anterior)");
  now_ += seconds(10);
  // The interval and the count restart from the written row, so a repeat ten seconds later is held
  // back.
  EXPECT_EQ(Fail("BuscarClientes", "transporte 4", "fila 32"), "");
}

TEST_F(RepeatedFailuresTest, AnotherFailureOrAnotherSubjectIsWrittenAtOnce) {
  EXPECT_EQ(Fail("BuscarClientes", "transporte 4", "sin conexión"), "sin conexión");
  now_ += seconds(10);
  EXPECT_EQ(Fail("BuscarClientes", "transporte 4", "sin conexión"), "");
  // Subjects are tracked separately, and a different failure identity for the same subject is
  // written at once.
  EXPECT_EQ(Fail("BuscarArticulos", "transporte 4", "sin conexión"), "sin conexión");
  now_ += seconds(10);
  EXPECT_EQ(Fail("BuscarClientes", "estado 503", "respuesta 503"), "respuesta 503");
  now_ += seconds(10);
  EXPECT_EQ(Fail("BuscarClientes", "estado 503", "respuesta 503"), "");
}

TEST_F(RepeatedFailuresTest, WhatWorksAgainIsForgottenWithARowThatSaysSo) {
  // A subject with no remembered failure gives no recovery row.
  EXPECT_EQ(failures_.WorksAgain("BuscarClientes"), std::nullopt);
  Fail("BuscarClientes", "transporte 4", "sin conexión");
  // The recovery row counts every failure since the subject was last forgotten, held back or not,
  // with singular and plural wording.
  EXPECT_EQ(failures_.WorksAgain("BuscarClientes"),
            "Funciona de nuevo tras 1 intento fallido: Error general, envió de clientes.");
  for (int tick = 0; tick < 3; ++tick) Fail("BuscarClientes", "transporte 4", "sin conexión");
  EXPECT_EQ(failures_.WorksAgain("BuscarClientes"),
            "Funciona de nuevo tras 3 intentos fallidos: Error general, envió de clientes.");
  // Recovery forgets the subject, so asking again gives nothing.
  EXPECT_EQ(failures_.WorksAgain("BuscarClientes"), std::nullopt);
  // Forgotten: the next failure is written at once.
  EXPECT_EQ(Fail("BuscarClientes", "transporte 4", "sin conexión"), "sin conexión");
}

TEST_F(RepeatedFailuresTest, RemembersABoundedNumberOfSubjects) {
  // kMaxSubjects plus one subjects, each a millisecond newer than the last, overflow the memory by
  // one.
  for (std::size_t i = 0; i <= RepeatedFailures::kMaxSubjects; ++i) {
    now_ += std::chrono::milliseconds(1);
    Fail("ARTICULOS " + std::to_string(i), "no es JPEG", "fila");
  }
  // The oldest was forgotten to make room: its failure is new again.
  EXPECT_EQ(Fail("ARTICULOS 0", "no es JPEG", "fila"), "fila");
  // Re-adding ARTICULOS 0 made room by dropping the next oldest, so the test checks ARTICULOS 2,
  // which is still remembered and therefore held back.
  EXPECT_EQ(Fail("ARTICULOS 2", "no es JPEG", "fila"), "");
}

}  // namespace
}  // namespace tarv::service
