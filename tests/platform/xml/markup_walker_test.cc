// The pieces XML text is cut into before any parser sees it, closed or cut short by the end of the
// text.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/xml/markup_walker.h"

namespace tarv::xml {
namespace {

char Letter(PieceKind kind) {
  switch (kind) {
    case PieceKind::kText:
      return 'T';
    case PieceKind::kStartTag:
      return 'S';
    case PieceKind::kEndTag:
      return 'E';
    case PieceKind::kComment:
      return 'C';
    case PieceKind::kCData:
      return 'D';
    case PieceKind::kProcessingInstruction:
      return 'P';
    case PieceKind::kDeclaration:
      return 'X';
  }
  return '?';
}

// The pieces of `text` written one a line: the kind's letter, the text in brackets and, for a start
// tag, its attributes and "/" when it closes itself.
std::string Pieces(std::string_view text) {
  std::string lines;
  MarkupWalker walker(text);
  while (const std::optional<Piece> piece = walker.Next()) {
    lines += Letter(piece->kind);
    lines += "[" + std::string(piece->text) + "]";
    if (piece->kind == PieceKind::kStartTag) {
      lines += std::to_string(piece->attributes) + (piece->self_closing ? "/" : "");
    }
    lines += "\n";
  }
  return lines;
}

TEST(MarkupWalkerTest, CutsTextIntoItsPiecesUpToTheEndOfTheText) {
  const struct {
    const char* text;
    const char* pieces;  // T text, S start tag, E end tag, C comment, D CDATA, P processing
                         // instruction, X declaration
  } cases[] = {
      {"", ""},
      {"texto", "T[texto]\n"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE A>\n<A B=\"1\" C='>='>x <![CDATA[<B>]]><!-- <C> --><D/></A>",
       "P[<?xml version=\"1.0\"?>]\nT[\n]\nX[<!DOCTYPE A>]\nT[\n]\nS[<A B=\"1\" C='>='>]2\nT[x ]\n"
       "D[<![CDATA[<B>]]>]\nC[<!-- <C> -->]\nS[<D/>]0/\nE[</A>]\n"},
      {"<A B=\"/\">", "S[<A B=\"/\">]1\n"},
      {"<>", "S[<>]0\n"},
      // Never closed: the piece runs to the end of the text.
      {"<A B='>", "S[<A B='>]1\n"},
      {"<A><!-- <B>", "S[<A>]0\nC[<!-- <B>]\n"},
      {"<A><![CDATA[x]]", "S[<A>]0\nD[<![CDATA[x]]]\n"},
      {"<?xml", "P[<?xml]\n"},
      {"<!DOCTYPE", "X[<!DOCTYPE]\n"},
      {"x</A", "T[x]\nE[</A]\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Pieces(c.text), c.pieces) << c.text;
  }
}

}  // namespace
}  // namespace tarv::xml
