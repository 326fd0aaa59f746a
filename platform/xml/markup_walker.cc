/*
 * Splits markup text into consecutive pieces without building a tree. Each Next call starts at
 * position_, classifies what begins there and moves position_ to the end of that piece, so
 * together the pieces cover the whole text. An unterminated construct runs to the end of the text.
 */
#include "platform/xml/markup_walker.h"

#include <algorithm>

namespace tarv::xml {

namespace {

// The position just after the first `end` at or after `from`, or the end of `text`.
std::size_t After(std::string_view text, std::size_t from, std::string_view end) {
  const std::size_t found = text.find(end, from);
  return found == std::string_view::npos ? text.size() : found + end.size();
}

}  // namespace

std::optional<Piece> MarkupWalker::Next() {
  const std::size_t start = position_;
  if (start >= text_.size()) return std::nullopt;
  Piece piece;
  if (text_[start] != '<') {
    // Text outside markup runs up to the next '<'; find gives npos when none is left, and min
    // turns that into the end.
    position_ = std::min(text_.find('<', start), text_.size());
  } else {
    const std::string_view rest = text_.substr(start);
    if (rest.starts_with("</")) {
      piece.kind = PieceKind::kEndTag;
      position_ = After(text_, start + 2, ">");
    } else if (rest.starts_with("<!--")) {
      piece.kind = PieceKind::kComment;
      position_ = After(text_, start + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      piece.kind = PieceKind::kCData;
      position_ = After(text_, start + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      piece.kind = PieceKind::kProcessingInstruction;
      position_ = After(text_, start + 2, "?>");
    } else if (rest.starts_with("<!")) {
      piece.kind = PieceKind::kDeclaration;
      position_ = After(text_, start + 2, ">");
    } else {
      // A start tag ends at the first ">" outside its quoted attribute values.
      piece.kind = PieceKind::kStartTag;
      position_ = text_.size();
      char quote = 0;
      for (std::size_t i = start + 1; i < text_.size(); ++i) {
        const char c = text_[i];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '=') {
          // Each '=' outside quotes counts as one attribute. Example: <a x="1>2" y='3'> counts 2
          // and ends at the last '>'.
          ++piece.attributes;
        } else if (c == '>') {
          // A '/' directly before the closing '>' marks the tag as self-closing, as in <br/>.
          piece.self_closing = i > start + 1 && text_[i - 1] == '/';
          position_ = i + 1;
          break;
        }
      }
    }
  }
  // Each piece's text is exactly the slice consumed, so joining all the pieces reproduces the
  // input.
  piece.text = text_.substr(start, position_ - start);
  return piece;
}

}  // namespace tarv::xml
