#ifndef TARV_PLATFORM_XML_DOCUMENT_H_
#define TARV_PLATFORM_XML_DOCUMENT_H_

#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "platform/xml/node.h"

namespace tarv::xml {

// An XML document in memory, owner of every Node taken from it. A Node stays
// valid until the document is given a new text or destroyed.
//
// Parsing never reads a DTD, never defines or expands an entity of its own and
// never touches a file or the network: only the five predefined entities and
// character references are decoded; any other reference is a parse error.
class Document {
 public:
  Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Replaces the whole content by the parsed `text`. An empty text gives an
  // empty document. Throws XmlError, a parse error, when `text` is not
  // well-formed (see WellFormed) or has more than kMaxNodes nodes, which is
  // told before any tree is built; the document is then empty.
  void SetText(std::string_view text);

  // The document serialised as one line: no XML declaration, no indentation,
  // no line breaks between elements, an empty element written as a start and
  // an end tag. "&", "<" and ">" in element texts are written as entities.
  std::string Text() const;

  // True when the document has a document element.
  bool HasRoot() const;

  // Opens the document element named `root_name`: appends it when the
  // document has none, and throws XmlError "Interface not supported", of kind
  // kWrongDocument, when the document element has another name.
  Node OpenRoot(std::string_view root_name);

  // The value of the document element's attribute `name`, character
  // references decoded; "" when the document has no element or the element
  // no such attribute.
  std::string RootAttribute(std::string_view name) const;

 private:
  pugi::xml_document doc_;
};

}  // namespace tarv::xml

#endif  // TARV_PLATFORM_XML_DOCUMENT_H_
