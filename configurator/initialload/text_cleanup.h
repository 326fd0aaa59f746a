#ifndef TARV_CONFIGURATOR_INITIALLOAD_TEXT_CLEANUP_H_
#define TARV_CONFIGURATOR_INITIALLOAD_TEXT_CLEANUP_H_

#include <string>
#include <string_view>

// How the initial load cleans the texts it writes into its documents.
namespace tarv::configurator::initialload {

// The initial load's JSON string escaping of a UTF-8 value, applied before the
// value enters a document: backspace, tab, line feed, form feed and carriage
// return become \b \t \n \f \r; a double quote, a slash and a backslash get a
// backslash before them. Every other character, letters with accents
// included, is copied unchanged (unlike the service's EscapeString, which
// writes them as \u escapes), except the other control characters below 32,
// which become \u00XX: the platform's JSON body cannot carry them raw.
std::string EscapeString(std::string_view value);

// While `str_dest` occurs in `text`, puts `str_src` in place of its first
// occurrence; with an empty `str_src` every occurrence goes. A call that would
// never end (an empty `str_dest`, or a `str_src` that holds `str_dest`)
// returns `text` unchanged.
std::string RemplazaCad(std::string_view str_src, std::string_view str_dest, std::string_view text);

// `cadena` without its characters 31 (unit separator) and 30 (record
// separator); `correcta` tells whether it had none.
std::string CadenaValida(std::string_view cadena, bool& correcta);

}  // namespace tarv::configurator::initialload

#endif  // TARV_CONFIGURATOR_INITIALLOAD_TEXT_CLEANUP_H_
