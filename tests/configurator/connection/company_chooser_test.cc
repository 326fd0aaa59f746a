#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "configurator/connection/company_chooser.h"

namespace tarv::connection {
namespace {

TEST(CompanyChooserTest, EachTypedCharacterAloneFindsTheFirstCompanyStartingWithIt) {
  CompanyChooserController chooser({"ALFA", "BETA", "DEMO", "DELTA", "ÑANDÚ", "ZZ_HISTORICO"});
  const struct {
    const char* typed;
    int current;
  } steps[] = {
      {"d", 2},  // any letter case
      {"E", 2},  // not "DE": the search starts again, and no name starts with "E"
      {"z", 5}, {"B", 1}, {"ñ", 4},  // letters beyond ASCII too
      {"9", 4},                      // no match: the row stays
      {"", 4},
  };
  for (const auto& step : steps) {
    chooser.Search(step.typed);
    EXPECT_EQ(chooser.current(), step.current) << step.typed;
  }
  EXPECT_EQ(chooser.Accept(), "ÑANDÚ");
  chooser.SetCurrent(0);
  EXPECT_EQ(chooser.Accept(), "ALFA");
  chooser.SetCurrent(6);
  EXPECT_EQ(chooser.current(), 0);
}

TEST(CompanyChooserTest, AnEmptyListAcceptsAnEmptyName) {
  CompanyChooserController chooser({});
  EXPECT_EQ(chooser.current(), -1);
  chooser.Search("D");
  EXPECT_EQ(chooser.Accept(), "");
}

}  // namespace
}  // namespace tarv::connection
