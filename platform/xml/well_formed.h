#ifndef TARV_PLATFORM_XML_WELL_FORMED_H_
#define TARV_PLATFORM_XML_WELL_FORMED_H_

#include <pugixml.hpp>

#include "platform/status/status.h"

namespace tarv::xml {

// The parse options WellFormed expects: comments, the XML declaration and the document type kept as
// nodes, text at document level kept, references left as written. The document type is never read.
inline constexpr unsigned kWellFormedParseOptions =
    (pugi::parse_default | pugi::parse_comments | pugi::parse_declaration | pugi::parse_doctype |
     pugi::parse_fragment) &
    ~pugi::parse_escapes;

// Completes what the parser checks, which is lenient: `doc`, parsed with kWellFormedParseOptions
// without error, must have exactly one document element, no text or CDATA section at document
// level, the XML declaration only as its first node and the document type only before the element;
// and every reference in a text or an attribute value must be one of the five predefined entities
// or a character reference to a character XML allows. Any other entity stays unknown: the document
// type is never read, so no entity it declares is ever expanded. The references are decoded in
// place, and the declaration and the document type removed, so that the tree then holds what a
// strict parser would give. Returns OK for a well-formed document, else a failure of kind kFailed
// whose message is the reason it is not, with its offset in the text ("Reference to an undeclared
// entity at offset 12").
Status WellFormed(pugi::xml_document& doc);

}  // namespace tarv::xml

#endif  // TARV_PLATFORM_XML_WELL_FORMED_H_
