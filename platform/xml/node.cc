/*
 * Gives the Node handle its child accessors on a pugixml tree. Every accessor that takes a name
 * goes through Child, which finds the first element child of that name and appends an empty one
 * when there is none, so reading grows the tree as well. The text accessors read and replace the
 * text and CDATA children, and the integer accessors convert through them. AddChild places a new
 * element by counting element children only. Each failure is thrown as an XmlError of the default
 * kind.
 */
#include "platform/xml/node.h"

#include <charconv>
#include <string>

#include "platform/xml/xml_error.h"

namespace tarv::xml {

namespace {

// Blanks around an integer's digits are tolerated, as the conversion of a
// text value to an integer does.
std::string_view TrimBlanks(std::string_view text) {
  // A text of nothing but blanks gives npos here and trims to empty. For example, " 42\n" gives
  // first 1 and last 2, so the result is "42".
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The child element at `position` among the element children of `parent`,
// or an empty handle when the position is the end.
pugi::xml_node ElementAt(pugi::xml_node parent, int position) {
  // -1 stands for the end, and the empty handle makes AddChild append.
  if (position == -1) return {};
  int index = 0;
  for (pugi::xml_node child : parent.children()) {
    // Text, comment and other non-element children are skipped, so positions count elements only.
    if (child.type() != pugi::node_element) continue;
    if (index == position) return child;
    ++index;
  }
  // A position equal to the number of element children also means the end: with 3 elements,
  // position 3 appends. Any other position, negative or larger, throws.
  if (position == index) return {};
  throw XmlError("List index out of bounds (" + std::to_string(position) + ")");
}

}  // namespace

std::string Node::Name() const { return element_.name(); }

Node Node::Child(std::string_view name) const {
  const std::string key(name);
  pugi::xml_node child = element_.child(key.c_str());
  // This runs on reads too, so asking for a missing child leaves an empty element behind.
  if (!child) child = element_.append_child(key.c_str());
  return Node(child);
}

std::string Node::ChildText(std::string_view name) const {
  std::string text;
  // Child may append the element here, and a new element has no children, so the result is "".
  for (pugi::xml_node part : Child(name).element_.children()) {
    switch (part.type()) {
      case pugi::node_element:
        // One element child fails the whole read, even when text sits beside it.
        throw XmlError("Element \"" + std::string(name) + "\" does not contain a single text node");
      case pugi::node_pcdata:
      case pugi::node_cdata:
        text += part.value();
        break;
      // Comments and processing instructions inside the child are passed over and add nothing.
      default:
        break;
    }
  }
  return text;
}

void Node::SetChildText(std::string_view name, std::string_view value) const {
  pugi::xml_node child = Child(name).element_;
  child.remove_children();
  // An empty value leaves the element with no children, which ChildText reads back as "".
  if (!value.empty()) child.append_child(pugi::node_pcdata).set_value(value.data(), value.size());
}

int Node::ChildInteger(std::string_view name) const {
  const std::string text = ChildText(name);
  const std::string_view digits = TrimBlanks(text);
  // Blanks alone count as no value and get the Null message, not the String one.
  if (digits.empty())
    throw XmlError("Could not convert variant of type (Null) into type (Integer)");
  int value = 0;
  // from_chars accepts a leading "-" but not "+". "12a" stops at "a" and fails the end check, and
  // a value beyond int range reports result_out_of_range.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) {
    throw XmlError("Could not convert variant of type (String) into type (Integer)");
  }
  return value;
}

void Node::SetChildInteger(std::string_view name, int value) const {
  SetChildText(name, std::to_string(value));
}

Node Node::AddChild(std::string_view name, int position) const {
  const std::string key(name);
  // ElementAt throws before anything is inserted, so a bad position leaves the tree unchanged.
  const pugi::xml_node before = ElementAt(element_, position);
  return Node(before ? element_.insert_child_before(key.c_str(), before)
                     : element_.append_child(key.c_str()));
}

}  // namespace tarv::xml
