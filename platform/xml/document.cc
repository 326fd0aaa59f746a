/*
 * Wraps a pugixml document. SetText counts nodes, parses with the well-formed options and then
 * runs WellFormed, while Text, OpenRoot and RootAttribute read or extend the parsed tree.
 */
#include "platform/xml/document.h"

#include <sstream>
#include <string>

#include "platform/xml/node_count.h"
#include "platform/xml/well_formed.h"
#include "platform/xml/xml_error.h"

namespace tarv::xml {

namespace {

constexpr unsigned kFormatOptions =
    pugi::format_raw | pugi::format_no_declaration | pugi::format_no_empty_element_tags;

XmlError ParseError(const std::string& reason) { return XmlError("XML parse error: " + reason); }

}  // namespace

void Document::SetText(std::string_view text) {
  // Reset comes first so that an empty text, or any failure below, leaves an empty document.
  doc_.reset();
  if (text.empty()) return;
  // CountNodes receives the limit so that it can stop early on a huge input; a result above the
  // limit means too many nodes.
  if (CountNodes(text, kMaxNodes) > kMaxNodes) {
    throw ParseError("Too many nodes (more than " + std::to_string(kMaxNodes) + ")");
  }
  const pugi::xml_parse_result result =
      doc_.load_buffer(text.data(), text.size(), kWellFormedParseOptions, pugi::encoding_utf8);
  // A pugixml failure becomes a Status carrying its description and byte offset, so both kinds of
  // failure reach the single throw below.
  const Status well_formed = result ? WellFormed(doc_)
                                    : Status::Failed(std::string(result.description()) +
                                                     " at offset " + std::to_string(result.offset));
  if (!well_formed.ok()) {
    doc_.reset();
    throw ParseError(well_formed.message());
  }
}

std::string Document::Text() const {
  std::ostringstream out;
  doc_.save(out, "", kFormatOptions, pugi::encoding_utf8);
  return out.str();
}

bool Document::HasRoot() const { return static_cast<bool>(doc_.document_element()); }

Node Document::OpenRoot(std::string_view root_name) {
  pugi::xml_node root = doc_.document_element();
  // When there is no document element, the requested one is created, so the name check below
  // passes in that case.
  if (!root) root = doc_.append_child(std::string(root_name).c_str());
  if (root.name() != root_name)
    throw XmlError("Interface not supported", Status::Kind::kWrongDocument);
  return Node(root);
}

std::string Document::RootAttribute(std::string_view name) const {
  // For a missing element or attribute, pugixml returns null handles whose value is "".
  return doc_.document_element().attribute(std::string(name).c_str()).value();
}

}  // namespace tarv::xml
