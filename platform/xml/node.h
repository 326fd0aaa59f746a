#ifndef TARV_PLATFORM_XML_NODE_H_
#define TARV_PLATFORM_XML_NODE_H_

#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace tarv::xml {

// A handle on one element of a Document; copying it copies the handle, not
// the element. The binding's rule for children: an accessor looks up the
// first child element of its name and appends an empty one at the end when
// there is none, on reading as well as on writing. A built element's children
// therefore stand in the order in which they were first touched.
class Node {
 public:
  explicit Node(pugi::xml_node element) : element_(element) {}

  // The element's tag name.
  std::string Name() const;

  // The first child element named `name`, appended empty when there is none.
  Node Child(std::string_view name) const;

  // The text of child `name` (appended when missing); a missing or empty
  // element reads as "". Throws XmlError when the child holds elements.
  std::string ChildText(std::string_view name) const;

  // Replaces the content of child `name` (appended when missing) by `value`.
  void SetChildText(std::string_view name, std::string_view value) const;

  // The value of child `name` (appended when missing) as a 32-bit integer.
  // Throws XmlError when its text is empty, not a decimal integer or out of
  // range.
  int ChildInteger(std::string_view name) const;

  // Writes `value` in decimal digits (with "-" when negative) into child `name`.
  void SetChildInteger(std::string_view name, int value) const;

  // Creates a new empty element named `name` among this element's child
  // elements: before the child element at `position` (counting elements
  // only, from 0), or at the end when `position` is -1 or the number of child
  // elements. Throws XmlError for any other position.
  Node AddChild(std::string_view name, int position = -1) const;

 protected:
  pugi::xml_node element() const { return element_; }

 private:
  // A handle: changing the element through it does not change the handle,
  // so const accessors may still append children.
  mutable pugi::xml_node element_;
};

}  // namespace tarv::xml

#endif  // TARV_PLATFORM_XML_NODE_H_
