/*
 * Checks `ReadLoadSettings` and `BlockSizeOf` against settings held in a map. `MemoryPreferences`
 * answers `GetPrefer` from the map and returns empty for names it lacks. `Complete` gives a full
 * valid set, and each case changes or removes one row of it. The cases cover when the script path
 * is appended to the address, the default customer option, the refusal message for each missing or
 * invalid row, and which number formats count as a block size.
 */
#include "configurator/initialload/load_settings.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace tarv::configurator::initialload {
namespace {

// Settings rows in memory; a missing row reads as empty.
class MemoryPreferences : public service::Preferences {
 public:
  explicit MemoryPreferences(std::map<std::string, std::string> rows) : rows_(std::move(rows)) {}
  std::string GetPrefer(std::string_view nombre) override {
    // The key is built as `std::string` because the map's comparator does not take a
    // `string_view`.
    const auto found = rows_.find(std::string(nombre));
    return found == rows_.end() ? std::string() : found->second;
  }

 private:
  std::map<std::string, std::string> rows_;
};

// The settings of a read that must succeed.
LoadSettings Read(MemoryPreferences& preferences) {
  // A failed read records its message as a test failure but still returns a default
  // `LoadSettings`, so the caller's checks go on.
  const Result<LoadSettings> settings = ReadLoadSettings(preferences);
  EXPECT_TRUE(settings.ok()) << settings.status().message();
  return settings.value_or(LoadSettings());
}

std::map<std::string, std::string> Complete() {
  return {{"UrlWebservice", "https://sorvel.example/"},
          {"Key", "k1"},
          {"Num_Reg", "100"},
          {"OpcClientes", "O"}};
}

TEST(LoadSettingsTest, ReadsTheSettingsOfARun) {
  MemoryPreferences preferences(Complete());
  const LoadSettings settings = Read(preferences);
  EXPECT_EQ(settings.url, "https://sorvel.example/api/api.php");
  EXPECT_EQ(settings.key, "k1");
  EXPECT_EQ(settings.opc_cli, "O");
  EXPECT_EQ(settings.num_reg, 100);
}

TEST(LoadSettingsTest, AppendsTheScriptToTheAddressOnlyWhenMissing) {
  struct Case {
    std::string stored;
    std::string url;
  } cases[] = {
      {"https://sorvel.example/", "https://sorvel.example/api/api.php"},
      {"https://sorvel.example", "https://sorvel.exampleapi/api.php"},
      {"https://sorvel.example/api/api.php?x=1", "https://sorvel.example/api/api.php?x=1"},
      {"https://sorvel.example/API/API.PHP", "https://sorvel.example/API/API.PHPapi/api.php"},
  };
  for (const Case& c : cases) {
    auto rows = Complete();
    rows["UrlWebservice"] = c.stored;
    MemoryPreferences preferences(rows);
    EXPECT_EQ(Read(preferences).url, c.url) << c.stored;
  }
}

// A missing row reads as empty, and an empty option becomes "T".
TEST(LoadSettingsTest, AnEmptyCustomerOptionMeansTheListedTypes) {
  auto rows = Complete();
  rows.erase("OpcClientes");
  MemoryPreferences preferences(rows);
  EXPECT_EQ(Read(preferences).opc_cli, "T");
}

// An empty address or key, and a `Num_Reg` that is empty, zero, not a number or beyond int, each
// stop the read with a refused status and that row's message.
TEST(LoadSettingsTest, AMissingSettingStopsTheRunWithItsMessage) {
  struct Case {
    std::string name;
    std::string value;
    std::string message;
  } cases[] = {
      {"UrlWebservice", "", "En el configurador, NO se ha indicado la url del servicio de Sorvel."},
      {"Key", "", "En el configurador, NO se ha indicado el key del servicio de Sorvel."},
      {"Num_Reg", "",
       "En el configurador, NO se ha indicado número de registros a enviar en carga inicial."},
      {"Num_Reg", "0",
       "En el configurador, NO se ha indicado número de registros a enviar en carga inicial."},
      {"Num_Reg", "abc",
       "En el configurador, NO se ha indicado número de registros a enviar en carga inicial."},
      {"Num_Reg", "99999999999",
       "En el configurador, NO se ha indicado número de registros a enviar en carga inicial."},
  };
  for (const Case& c : cases) {
    auto rows = Complete();
    rows[c.name] = c.value;
    MemoryPreferences preferences(rows);
    const Result<LoadSettings> settings = ReadLoadSettings(preferences);
    ASSERT_FALSE(settings.ok()) << c.name << "=" << c.value;
    EXPECT_TRUE(settings.status().IsRefused()) << c.name << "=" << c.value;
    EXPECT_EQ(settings.status().message(), c.message) << c.name << "=" << c.value;
  }
}

// Only an optional sign followed by digits within int range counts; anything else, including
// spaces or a decimal point, gives 0. The minimum is written as -2147483647 - 1 because 2147483648
// alone is not an int.
TEST(LoadSettingsTest, ANumberOfRowsIsAWholeNumberAsWritten) {
  struct Case {
    std::string stored;
    int value;
  } cases[] = {{"-5", -5},
               {"007", 7},
               {"+12", 12},
               {"1", 1},
               {"12a", 0},
               {" 12", 0},
               {"+-3", 0},
               {"1.5", 0},
               {"2147483647", 2147483647},
               {"2147483648", 0},
               {"-2147483648", -2147483647 - 1},
               {"-2147483649", 0}};
  for (const Case& c : cases) EXPECT_EQ(BlockSizeOf(c.stored), c.value) << c.stored;
  // A negative size is still accepted by the read; of the cases above, only zero and invalid text
  // are refused.
  auto rows = Complete();
  rows["Num_Reg"] = "-5";
  MemoryPreferences preferences(rows);
  EXPECT_EQ(Read(preferences).num_reg, -5);
}

}  // namespace
}  // namespace tarv::configurator::initialload
