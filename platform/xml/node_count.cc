/*
 * Counts the nodes of a text piece by piece from MarkupWalker, adding for each piece by its kind.
 * The limit is tested only before each piece, so the result can pass the limit by a whole piece: a
 * start tag with many attributes adds them all at once.
 */
#include "platform/xml/node_count.h"

#include <optional>

#include "platform/xml/markup_walker.h"

namespace tarv::xml {

std::size_t CountNodes(std::string_view text, std::size_t limit) {
  std::size_t nodes = 0;
  MarkupWalker walker(text);
  // Once the count exceeds limit the loop stops, so any result above limit means too many.
  while (nodes <= limit) {
    const std::optional<Piece> piece = walker.Next();
    if (!piece) break;
    switch (piece->kind) {
      case PieceKind::kText:
        if (piece->text.find_first_not_of(" \t\r\n") != std::string_view::npos) ++nodes;
        break;
      case PieceKind::kEndTag:
        break;  // ends an element counted at its start tag
      case PieceKind::kStartTag:
        nodes += 1 + piece->attributes;
        break;
      case PieceKind::kComment:
      case PieceKind::kCData:
      case PieceKind::kProcessingInstruction:
      case PieceKind::kDeclaration:
        ++nodes;
        break;
    }
  }
  return nodes;
}

}  // namespace tarv::xml
