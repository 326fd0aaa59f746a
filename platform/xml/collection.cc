/*
 * Gives collections their item access by walking the element's children that carry the item tag;
 * nothing is cached, so each call sees the current tree.
 */
#include "platform/xml/collection.h"

#include <string>

#include "platform/xml/xml_error.h"

namespace tarv::xml {

int CollectionBase::Count() const {
  int count = 0;
  for (pugi::xml_node child = element().child(item_tag_.c_str()); child;
       child = child.next_sibling(item_tag_.c_str())) {
    ++count;
  }
  return count;
}

Node CollectionBase::ItemAt(int index) const {
  int position = 0;
  for (pugi::xml_node child = element().child(item_tag_.c_str()); child;
       child = child.next_sibling(item_tag_.c_str())) {
    // A linear walk; a negative index never matches, so it also reaches the throw.
    if (position++ == index) return Node(child);
  }
  throw XmlError("List index out of bounds (" + std::to_string(index) + ")");
}

Node CollectionBase::AddItem() const { return AddChild(item_tag_); }

Node CollectionBase::InsertItem(int position) const { return AddChild(item_tag_, position); }

}  // namespace tarv::xml
