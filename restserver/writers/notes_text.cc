#include "restserver/writers/notes_text.h"

#include "restserver/call/text_rules.h"

namespace tarv::rest {

namespace {

constexpr std::string_view kLineBreakMarker = "[SALTO_LINEA]";

std::string ReplaceLineBreakMarkers(std::string_view notes) {
  std::string out;
  std::size_t pos = 0;
  while (pos < notes.size()) {
    if (pos + kLineBreakMarker.size() <= notes.size() &&
        EqualsIgnoringCase(notes.substr(pos, kLineBreakMarker.size()), kLineBreakMarker)) {
      out += '|';
      pos += kLineBreakMarker.size();
    } else {
      out += notes[pos++];
    }
  }
  return out;
}

// Reads the quoted text that starts at `pos` (on the opening quote) and the
// rest of its piece; leaves `pos` on the cutting "|" or at the end.
std::string ReadQuotedPiece(const std::string& text, std::size_t& pos) {
  std::string piece;
  ++pos;  // the opening quote
  while (pos < text.size()) {
    if (text[pos] == '"') {
      if (pos + 1 < text.size() && text[pos + 1] == '"') {
        piece += '"';
        pos += 2;
        continue;
      }
      ++pos;  // the closing quote
      break;
    }
    piece += text[pos++];
  }
  while (pos < text.size() && text[pos] != '|') piece += text[pos++];
  return piece;
}

}  // namespace

std::vector<std::string> SplitNotes(std::string_view notes) {
  const std::string text = ReplaceLineBreakMarkers(notes);
  std::vector<std::string> pieces;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '"') {
      pieces.push_back(ReadQuotedPiece(text, pos));
    } else {
      const std::size_t cut = text.find('|', pos);
      const std::size_t end = cut == std::string::npos ? text.size() : cut;
      pieces.push_back(text.substr(pos, end - pos));
      pos = end;
    }
    if (pos < text.size()) {  // on a "|"
      ++pos;
      if (pos == text.size()) pieces.emplace_back();
    }
  }
  return pieces;
}

std::string NotesText(std::string_view notes) {
  std::string text;
  for (const std::string& piece : SplitNotes(notes)) text += piece + "\r\n";
  return text;
}

}  // namespace tarv::rest
