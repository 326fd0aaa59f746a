/*
 * Tests IniDocument, which parses INI text, reads values by section and key regardless of letter
 * case, and writes values while keeping the rest of the text as it was. On reading, the first of
 * repeated keys or sections wins, blanks are trimmed, and one matching pair of quotes is dropped.
 * SetString changes a value in place, or adds the key at the end of its section or a new section
 * at the end. It quotes values that need it and throws std::invalid_argument, leaving the document
 * unchanged, for names or values that would change the file's layout. GetInteger and SetInteger do
 * the same for whole numbers.
 */
#include "platform/ini/ini_document.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tarv::ini {
namespace {

// The text the refusal test also compares against, to show that a refused write changed nothing.
constexpr std::string_view kConexion =
    "[CONEXION]\nPASSWD=secreto\nUsuario=SYSDBA\nDatos=/srv/microsip/\n";

struct ReadCase {
  const char* name;
  std::string text;
  std::string section;
  std::string key;
  std::string expected;  // "<default>" when the key must read as the default
};

// "[A]" and "[a]" are one section, and only the first of them is searched, so a key under the
// second is not found. Entries before any section, comment lines and lines with no equals sign are
// not entries. A semicolon inside a value is kept as part of it. Quotes are dropped only when they
// match at both ends.
TEST(IniDocumentTest, ReadsLikeTheProfileFunctions) {
  const ReadCase cases[] = {
      {"exact case", std::string(kConexion), "CONEXION", "Usuario", "SYSDBA"},
      {"key in other case", std::string(kConexion), "CONEXION", "USUARIO", "SYSDBA"},
      {"section in other case", std::string(kConexion), "conexion", "passwd", "secreto"},
      {"missing key", std::string(kConexion), "CONEXION", "EMPRESA", "<default>"},
      {"missing section", std::string(kConexion), "OTRA", "Usuario", "<default>"},
      {"empty file", "", "CONEXION", "LR", "<default>"},
      {"empty value is not missing", "[A]\nk=\n", "A", "k", ""},
      {"blanks around name and value", "[A]\n \t Usuario \t=  SYSDBA \t\n", "A", "usuario",
       "SYSDBA"},
      {"blanks inside the header", "[  A b  ]\nk=v\n", "a B", "k", "v"},
      {"CRLF line ends", "[A]\r\nk=v\r\nj=w\r\n", "A", "k", "v"},
      {"LF line ends", "[A]\nk=v\nj=w\n", "A", "j", "w"},
      {"no line end at the end", "[A]\nk=v", "A", "k", "v"},
      {"key of another section", "[A]\nk=1\n[B]\nk=2\n", "B", "k", "2"},
      {"first of repeated keys", "[A]\nk=1\nK=2\n", "A", "k", "1"},
      {"first of repeated sections", "[A]\nk=1\n[a]\nk=2\nj=3\n", "A", "j", "<default>"},
      {"entry before any section", "k=0\n[A]\n", "A", "k", "<default>"},
      {"comment is no entry", "[A]\n;k=1\n", "A", ";k", "<default>"},
      {"equals sign in the value", "[A]\nk=a=b\n", "A", "k", "a=b"},
      {"semicolon in the value kept", "[A]\nk=a ; b\n", "A", "k", "a ; b"},
      {"double quotes dropped", "[A]\nk=\"  a \"\n", "A", "k", "  a "},
      {"single quotes dropped", "[A]\nk='a'\n", "A", "k", "a"},
      {"unmatched quote kept", "[A]\nk=\"a\n", "A", "k", "\"a"},
      {"byte order mark skipped", "\xEF\xBB\xBF[A]\nk=v\n", "A", "k", "v"},
      {"UTF-8 value", "[A]\nEmpresa=Año Núñez.fdb\n", "A", "empresa", "Año Núñez.fdb"},
      {"line without equals sign", "[A]\nk\n", "A", "k", "<default>"},
  };
  // Each case parses its own text, so no case depends on another.
  for (const auto& c : cases) {
    const IniDocument document = IniDocument::Parse(c.text);
    EXPECT_EQ(document.GetString(c.section, c.key, "<default>"), c.expected) << c.name;
  }
}

// When no fallback is passed, a missing key reads as empty text.
TEST(IniDocumentTest, MissingKeyReadsEmptyByDefault) {
  EXPECT_EQ(IniDocument::Parse(kConexion).GetString("CONEXION", "LR"), "");
}

struct WriteCase {
  const char* name;
  std::string before;
  std::string section;
  std::string key;
  std::string value;
  std::string after;
};

// A new key goes after the last line of its section that is not blank, so it follows a trailing
// comment but comes before a blank line. The section is found regardless of case, and its existing
// spelling is kept. A new line takes the line end of the file's first line, and a file with no
// final line end still has none after a key is added. Blanks before the equals sign stay, but the
// blank after it is replaced along with the value.
TEST(IniDocumentTest, WritesInPlace) {
  const WriteCase cases[] = {
      {"new file", "", "CONEXION", "PASSWD", "x", "[CONEXION]\nPASSWD=x\n"},
      {"existing value replaced in place, spelling and other keys kept",
       "; generado\n[conexion]\npasswd=viejo\nOtro=1\n", "CONEXION", "PASSWD", "nuevo",
       "; generado\n[conexion]\npasswd=nuevo\nOtro=1\n"},
      {"blanks before the equals sign kept", "[A]\n  k = 1\n", "A", "K", "2", "[A]\n  k =2\n"},
      {"new key at the end of its section", "[A]\nx=1\n\n[B]\ny=2\n", "A", "z", "3",
       "[A]\nx=1\nz=3\n\n[B]\ny=2\n"},
      {"new key after a trailing comment", "[A]\nx=1\n; fin\n\n[B]\n", "A", "z", "3",
       "[A]\nx=1\n; fin\nz=3\n\n[B]\n"},
      {"new key in an empty section", "[A]\n[B]\n", "A", "z", "3", "[A]\nz=3\n[B]\n"},
      {"new key in the last section", "[A]\nx=1\n", "a", "z", "3", "[A]\nx=1\nz=3\n"},
      {"new section at the end", "[A]\nx=1\n", "B", "y", "2", "[A]\nx=1\n[B]\ny=2\n"},
      {"other sections and unknown lines kept", "top\n[A]\nx=1\nbasura\n[B]\ny=2\n", "B", "y", "3",
       "top\n[A]\nx=1\nbasura\n[B]\ny=3\n"},
      {"CRLF kept", "[A]\r\nx=1\r\n", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
      {"each line keeps its own line end", "[A]\r\nx=1\ny=2\r\n", "A", "x", "3",
       "[A]\r\nx=3\ny=2\r\n"},
      {"a new line takes the first line's end", "[A]\nx=1\r\n", "A", "y", "2", "[A]\nx=1\r\ny=2\n"},
      {"no line end at the end kept", "[A]\nx=1", "A", "x", "2", "[A]\nx=2"},
      {"no line end at the end kept after a new key", "[A]\r\nx=1", "A", "y", "2",
       "[A]\r\nx=1\r\ny=2"},
      {"byte order mark kept", "\xEF\xBB\xBF[A]\nx=1\n", "A", "x", "2", "\xEF\xBB\xBF[A]\nx=2\n"},
      {"blanks at the ends quoted", "", "A", "k", " pw ", "[A]\nk=\" pw \"\n"},
      {"quoted value quoted again", "", "A", "k", "'q'", "[A]\nk=\"'q'\"\n"},
      {"empty value", "[A]\nk=1\n", "A", "k", "", "[A]\nk=\n"},
  };
  for (const auto& c : cases) {
    IniDocument document = IniDocument::Parse(c.before);
    document.SetString(c.section, c.key, c.value);
    EXPECT_EQ(document.ToText(), c.after) << c.name;
    EXPECT_EQ(document.GetString(c.section, c.key, "<default>"), c.value) << c.name;
  }
}

// Every value, including blanks at the ends, quotes, an equals sign, a leading semicolon or
// brackets, reads back exactly after SetString, ToText and Parse. This holds because values that
// would otherwise be trimmed or lose their quotes are written inside double quotes.
TEST(IniDocumentTest, ValuesReadBackUnchanged) {
  const std::string values[] = {"",   " a",   "a ",  "\t", "\"q\"", "'q'",
                                "\"", "\"\"", "a=b", ";x", "[x]",   "ñ €"};
  for (const auto& value : values) {
    IniDocument document;
    document.SetString("A", "k", value);
    EXPECT_EQ(IniDocument::Parse(document.ToText()).GetString("A", "k", "<default>"), value)
        << value;
  }
}

// Keys of a new section come out in the order they were set, each with its own spelling, not
// sorted or changed in case.
TEST(IniDocumentTest, KeysOfNewFileKeepTheirOrderAndSpelling) {
  IniDocument document;
  for (const auto* key :
       {"PASSWD", "Usuario", "Servidor", "Datos", "TipoConexion", "Empresa", "LR"}) {
    document.SetString("CONEXION", key, "v");
  }
  EXPECT_EQ(
      document.ToText(),
      "[CONEXION]\nPASSWD=v\nUsuario=v\nServidor=v\nDatos=v\nTipoConexion=v\nEmpresa=v\nLR=v\n");
}

// Each case starts from kConexion and must throw std::invalid_argument. The three bad values
// contain "LR", so checking the message for "LR" shows that the message leaves out the value.
TEST(IniDocumentTest, RefusesWhatWouldChangeTheFileStructure) {
  struct Case {
    const char* name;
    std::string section;
    std::string key;
    std::string value;
  };
  const Case cases[] = {
      {"line feed in value", "CONEXION", "PASSWD", "abc\nLR=R"},
      {"carriage return in value", "CONEXION", "PASSWD", "abc\rLR=R"},
      {"zero byte in value", "CONEXION", "PASSWD", std::string("abc\0LR", 6)},
      {"equals sign in key", "CONEXION", "a=b", "v"},
      {"line break in key", "CONEXION", "a\nb", "v"},
      {"key opening a section", "CONEXION", "[X]", "v"},
      {"key starting a comment", "CONEXION", ";k", "v"},
      {"empty key", "CONEXION", "", "v"},
      {"blank around key", "CONEXION", " k", "v"},
      {"bracket in section", "A]\n[B", "k", "v"},
      {"empty section", "", "k", "v"},
  };
  for (const auto& c : cases) {
    IniDocument document = IniDocument::Parse(kConexion);
    try {
      document.SetString(c.section, c.key, c.value);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()).find("LR"), std::string::npos)
          << c.name << ": value in message";
    }
    // The text is compared after the throw too, so a refused write must leave no partial change.
    EXPECT_EQ(document.ToText(), kConexion) << c.name;
  }
}

// Blanks around the number and one sign are allowed. Empty text, other characters, two signs or a
// number beyond int's range give the fallback. 2147483647, the largest int, is still read.
TEST(IniDocumentTest, ReadsIntegers) {
  const struct {
    std::string value;
    int expected;
  } cases[] = {
      {"0", 0},
      {" 12 ", 12},
      {"+7", 7},
      {"-3", -3},
      {"", -1},
      {"abc", -1},
      {"12abc", -1},
      {"1 2", -1},
      {"+-3", -1},
      {"99999999999", -1},
      {"2147483647", 2147483647},
  };
  for (const auto& c : cases) {
    IniDocument document;
    document.SetString("A", "n", c.value);
    EXPECT_EQ(document.GetInteger("A", "n", -1), c.expected) << '"' << c.value << '"';
  }
  // A missing key gives the fallback too.
  EXPECT_EQ(IniDocument().GetInteger("A", "n", 5), 5);
}

// The number is written as decimal text, and reading it back works with the section and key in
// another case.
TEST(IniDocumentTest, WritesIntegers) {
  IniDocument document;
  document.SetInteger("CONEXION", "CONEXION", -12);
  EXPECT_EQ(document.ToText(), "[CONEXION]\nCONEXION=-12\n");
  EXPECT_EQ(document.GetInteger("conexion", "conexion", 0), -12);
}

}  // namespace
}  // namespace tarv::ini
