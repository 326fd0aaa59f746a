#ifndef TARV_RESTSERVER_WRITERS_NOTES_TEXT_H_
#define TARV_RESTSERVER_WRITERS_NOTES_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

namespace tarv::rest {

// The pieces of a line's notes: every "[SALTO_LINEA]" (any letter case) and
// every "|" starts a new piece. A piece that begins with a double quote is a
// quoted text: the quotes around it are dropped, a doubled quote inside stands
// for one, and a "|" inside it does not cut. A "|" at the very end gives a last
// empty piece; an empty text gives no piece.
std::vector<std::string> SplitNotes(std::string_view notes);

// The notes as written on a sales line: each piece followed by CR LF.
std::string NotesText(std::string_view notes);

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_WRITERS_NOTES_TEXT_H_
