/*
 * Finishes what a lenient pugixml parse lets through and rewrites the tree as it goes.
 * CheckDocumentLevel first checks the nodes at document level and strips the declaration and the
 * document type. WellFormed then walks every node in document order with Next, decodes the
 * references in texts and attribute values through DecodeReferences and CharacterOf, and writes
 * the decoded values back. The first problem stops the walk and becomes a kFailed status with an
 * offset, and the values already decoded stay changed.
 */
#include "platform/xml/well_formed.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarv::xml {

namespace {

// A document that is not well-formed: why, and where in the text.
Status NotWellFormed(std::string_view description, std::ptrdiff_t offset) {
  // A negative offset is reported as 0.
  return Status::Failed(std::string(description) + " at offset " +
                        std::to_string(offset < 0 ? 0 : offset));
}

// The characters XML 1.0 allows in a document.
bool IsXmlCharacter(std::uint32_t c) {
  // The ranges leave out the surrogates D800–DFFF and FFFE and FFFF, as well as control characters
  // other than tab, LF and CR.
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

void AppendUtf8(std::string& out, std::uint32_t c) {
  // For example, 0xE9 takes the two-byte branch: 0xC0|3 gives C3 and 0x80|0x29 gives A9. Callers
  // pass only values CharacterOf accepted, at most 0x10FFFF, so four bytes are enough.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The character of the reference body `digits` ("#65" or "#x41"); nothing when it is none XML
// allows.
std::optional<std::uint32_t> CharacterOf(std::string_view reference) {
  // Only a lowercase "x" marks hexadecimal. "#X41" is read as decimal digits "X41" and refused at
  // the "X".
  const bool hexadecimal = reference.starts_with("#x");
  std::string_view digits = reference.substr(hexadecimal ? 2 : 1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (hexadecimal && c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (hexadecimal && c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * (hexadecimal ? 16 : 10) + digit;
    // Checking after each digit keeps value at most 0x10FFFF before the next multiply, so the
    // uint32 never overflows.
    if (value > 0x10FFFF) return std::nullopt;
  }
  // Values such as "#0" or "#xD800" are parsed but refused here.
  if (!IsXmlCharacter(value)) return std::nullopt;
  return value;
}

bool IsName(std::string_view name) {
  // The test is loose: any non-empty body without blanks, quotes or markup characters counts as a
  // name.
  return !name.empty() && name.find_first_of(" \t\r\n&<>\"'") == std::string_view::npos;
}

struct Decoded {
  std::string text;
  const char* problem = nullptr;  // why the text is not well-formed; nullptr when it is
  std::size_t at = 0;             // where, in the raw text
};

// `raw` with its references replaced by the characters they stand for.
Decoded DecodeReferences(std::string_view raw) {
  static constexpr std::pair<std::string_view, char> kPredefined[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
  Decoded decoded;
  decoded.text.reserve(raw.size());
  std::size_t i = 0;
  // i marks the start of the raw text not yet copied.
  for (std::size_t amp = raw.find('&'); amp != std::string_view::npos; amp = raw.find('&', i)) {
    decoded.text.append(raw, i, amp - i);
    const std::size_t semicolon = raw.find(';', amp);
    // With no ";" after the ampersand the body is empty, which IsName refuses, so "a & b" fails as
    // "Ampersand that starts no reference".
    const std::string_view body = semicolon == std::string_view::npos
                                      ? std::string_view()
                                      : raw.substr(amp + 1, semicolon - amp - 1);
    // This is set before the checks, so a problem points at its ampersand.
    decoded.at = amp;
    if (body.starts_with('#')) {
      const std::optional<std::uint32_t> character = CharacterOf(body);
      if (!character) {
        decoded.problem = "Character reference to no character XML allows";
        return decoded;
      }
      AppendUtf8(decoded.text, *character);
    } else if (!IsName(body)) {
      decoded.problem = "Ampersand that starts no reference";
      return decoded;
    } else {
      const char* predefined = nullptr;
      for (const auto& [name, character] : kPredefined) {
        // The five names differ, so at most one matches.
        if (body == name) predefined = &character;
      }
      if (predefined == nullptr) {
        decoded.problem = "Reference to an undeclared entity";
        return decoded;
      }
      decoded.text += *predefined;
    }
    // semicolon is never npos here, because an empty body has already returned.
    i = semicolon + 1;
  }
  decoded.text.append(raw, i);
  return decoded;
}

// The node after `node` in document order, or an empty one after the last.
pugi::xml_node Next(pugi::xml_node node) {
  // Walks in preorder: the first child, else the next sibling of the node or of its nearest
  // ancestor that has one.
  if (node.first_child()) return node.first_child();
  for (; node; node = node.parent()) {
    if (node.next_sibling()) return node.next_sibling();
  }
  return {};
}

// The nodes at document level: one element, with only comments and processing instructions around
// it, the declaration first and the document type before the element. Both are removed once
// checked.
Status CheckDocumentLevel(pugi::xml_document& doc) {
  int elements = 0;
  bool doctype = false;
  std::vector<pugi::xml_node> prolog;
  for (pugi::xml_node child = doc.first_child(); child; child = child.next_sibling()) {
    switch (child.type()) {
      case pugi::node_element:
        if (++elements > 1) {
          return NotWellFormed("More than one document element", child.offset_debug());
        }
        break;
      case pugi::node_pcdata:
      case pugi::node_cdata:
        return NotWellFormed("Text outside the document element", child.offset_debug());
      case pugi::node_declaration:
        // A comment or processing instruction before the declaration also fails this test.
        if (child != doc.first_child()) {
          return NotWellFormed("XML declaration not at the start", child.offset_debug());
        }
        prolog.push_back(child);
        break;
      case pugi::node_doctype:
        // A second document type is refused here as well, with the same message.
        if (doctype || elements > 0) {
          return NotWellFormed("Document type declaration after the document element",
                               child.offset_debug());
        }
        doctype = true;
        prolog.push_back(child);
        break;
      // Comments and processing instructions may stand anywhere at document level.
      default:
        break;
    }
  }
  if (elements == 0) return NotWellFormed("No document element found", 0);
  // They are removed only after the loop, which moves by next_sibling, and only when every check
  // has passed.
  for (const pugi::xml_node node : prolog) doc.remove_child(node);
  return Status::OK();
}

}  // namespace

Status WellFormed(pugi::xml_document& doc) {
  // The document level is checked first, so the declaration and the document type are gone before
  // the walk.
  if (Status document_level = CheckDocumentLevel(doc); !document_level.ok()) return document_level;
  for (pugi::xml_node node = doc.first_child(); node; node = Next(node)) {
    if (node.type() == pugi::node_pcdata) {
      const std::string_view raw = node.value();
      // A text with no "&" needs no decoding and is left as it is.
      if (raw.find('&') == std::string_view::npos) continue;
      const Decoded decoded = DecodeReferences(raw);
      if (decoded.problem != nullptr) {
        return NotWellFormed(decoded.problem,
                             node.offset_debug() + static_cast<std::ptrdiff_t>(decoded.at));
      }
      node.set_value(decoded.text.c_str(), decoded.text.size());
    } else if (node.type() == pugi::node_element) {
      for (pugi::xml_attribute attribute : node.attributes()) {
        const std::string_view raw = attribute.value();
        // "<" is looked for before decoding, so an escaped "&lt;" is accepted and becomes "<".
        if (raw.find('<') != std::string_view::npos) {
          return NotWellFormed("Less-than sign in an attribute value", node.offset_debug());
        }
        if (raw.find('&') == std::string_view::npos) continue;
        const Decoded decoded = DecodeReferences(raw);
        // An attribute's problem is reported at its element's offset.
        if (decoded.problem != nullptr) return NotWellFormed(decoded.problem, node.offset_debug());
        attribute.set_value(decoded.text.c_str(), decoded.text.size());
      }
    }
  }
  return Status::OK();
}

}  // namespace tarv::xml
