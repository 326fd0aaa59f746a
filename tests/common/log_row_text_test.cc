/*
 * Checks LogRowText, which turns a text into a log row of at most kLogRowTextLimit bytes. A text
 * that fits comes back unchanged. A longer one keeps its beginning, which never ends partway
 * through a UTF-8 character, and then adds a mark giving the full size. Secrets passed as a second
 * argument are removed before the length is measured and the text is cut.
 */
#include "common/log_row_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tarv {
namespace {

TEST(LogRowTextTest, KeepsATextThatFitsWhole) {
  for (const std::string& text :
       {std::string(), std::string("Error en conexión, envió del cliente X.Respuesta:503, "),
        std::string(kLogRowTextLimit, 'a')}) {
    // The three texts are empty, short with non-ASCII letters, and exactly at the limit; each must
    // come back byte for byte.
    EXPECT_EQ(LogRowText(text), text);
  }
}

TEST(LogRowTextTest, CutsALongerTextToItsBeginningAndAMarkWithinTheLimit) {
  // The sizes cover one byte over the limit and a 10 MB text, so the cut must work the same close
  // to the limit and far past it.
  for (const std::size_t size : {kLogRowTextLimit + 1, std::size_t{10} << 20}) {
    const std::string text =
        "Error en conexión, envió del cliente X.Respuesta:503, " + std::string(size, 'p');
    const std::string row = LogRowText(text);
    EXPECT_LE(row.size(), kLogRowTextLimit);
    // The kept part plus the mark must fill nearly all of the limit, within 100 bytes, so the cut
    // cannot throw away more than the mark needs.
    EXPECT_GT(row.size(), kLogRowTextLimit - 100);
    const std::string mark =
        "...[texto recortado: " + std::to_string(text.size()) + " bytes en total]";
    ASSERT_GE(row.size(), mark.size());
    EXPECT_EQ(row.substr(row.size() - mark.size()), mark);
    // The part before the mark must be a prefix of the original text, compared over exactly that
    // many bytes.
    EXPECT_EQ(text.compare(0, row.size() - mark.size(), row, 0, row.size() - mark.size()), 0);
  }
}

TEST(LogRowTextTest, NeverCutsACharacterInTwo) {
  // "ñ" is two bytes in UTF-8: whatever the cut, the kept part ends after a whole one.
  for (const std::size_t lead : {0u, 1u}) {
    // With lead 0 the two-byte characters start at even offsets; with lead 1 they start at odd
    // ones, so a cut at a fixed byte count splits one of them in one of the two runs.
    const std::string text = std::string(lead, 'a') + [] {
      std::string enes;
      for (std::size_t i = 0; i < kLogRowTextLimit; ++i) enes += "ñ";
      return enes;
    }();
    const std::string row = LogRowText(text);
    const std::size_t kept = row.find("...[texto recortado:");
    ASSERT_NE(kept, std::string::npos);
    // The kept bytes after the lead must be a whole number of two-byte characters.
    EXPECT_EQ((kept - lead) % 2, 0u) << lead;
    // 0xC3 is the first byte of "ñ" in UTF-8, so it must not be the last byte kept.
    EXPECT_NE(static_cast<unsigned char>(row[kept - 1]), 0xC3u);
  }
}

TEST(LogRowTextTest, BlanksOutEverySecretBeforeItCuts) {
  const std::string secrets[] = {"clave-9f3", "", "otra"};
  // Each secret is replaced by nothing, every time it appears, and the empty secret changes
  // nothing.
  EXPECT_EQ(LogRowText("Respuesta:401, clave invalida: clave-9f3 (clave-9f3, otra)", secrets),
            "Respuesta:401, clave invalida:  (, )");
  // A secret across the place where the text is cut goes before the cut: no part of it stays.
  const std::string across =
      std::string(kLogRowTextLimit - 80, 'a') + "clave-9f3" + std::string(200, 'b');
  const std::string row = LogRowText(across, secrets);
  EXPECT_EQ(row.find("clave"), std::string::npos);
  // The size in the mark is counted after blanking, which is the nine bytes of "clave-9f3" fewer
  // than the original.
  EXPECT_NE(
      row.find("...[texto recortado: " + std::to_string(across.size() - 9) + " bytes en total]"),
      std::string::npos);
}

}  // namespace
}  // namespace tarv
