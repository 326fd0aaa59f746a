#ifndef TARV_PLATFORM_XML_MARKUP_WALKER_H_
#define TARV_PLATFORM_XML_MARKUP_WALKER_H_

#include <cstddef>
#include <optional>
#include <string_view>

namespace tarv::xml {

// What a piece of XML text is.
enum class PieceKind {
  kText,                   // the characters up to the next "<" or the end, blanks included
  kStartTag,               // "<name ...>" or "<name .../>"
  kEndTag,                 // "</name>"
  kComment,                // "<!-- ... -->"
  kCData,                  // "<![CDATA[ ... ]]>"
  kProcessingInstruction,  // "<? ... ?>", the XML declaration among them
  kDeclaration,            // any other "<! ... >", such as a document type
};

// One piece of XML text, as written: its delimiters included, or up to the end of the text when it
// is never closed.
struct Piece {
  PieceKind kind = PieceKind::kText;
  std::string_view text;
  std::size_t attributes = 0;  // start tags: one per "=" outside the quoted values
  bool self_closing = false;   // start tags: ended by "/>"
};

// Cuts XML text into its pieces in one pass without parsing it, so that a document can be measured
// before a parser builds its tree. Only the delimiters are looked at: text that is not XML is cut
// all the same and left for the parser to refuse.
class MarkupWalker {
 public:
  explicit MarkupWalker(std::string_view text) : text_(text) {}

  // The next piece, or nothing once the text is used up.
  std::optional<Piece> Next();

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace tarv::xml

#endif  // TARV_PLATFORM_XML_MARKUP_WALKER_H_
