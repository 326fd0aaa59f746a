#ifndef TARV_PLATFORM_XML_COLLECTION_H_
#define TARV_PLATFORM_XML_COLLECTION_H_

#include <string>
#include <string_view>

#include "platform/xml/node.h"

namespace tarv::xml {

// An element whose items are its child elements with one tag, in document
// order. Other child elements, comments and texts are not items.
class CollectionBase : public Node {
 public:
  CollectionBase(Node node, std::string_view item_tag) : Node(node), item_tag_(item_tag) {}

  // Number of items.
  int Count() const;

  // The item at `index` (from 0). Throws XmlError "List index out of bounds"
  // outside 0..Count()-1.
  Node ItemAt(int index) const;

  // Appends a new, empty item at the end of the element's children.
  Node AddItem() const;

  // Inserts a new, empty item before the child element at `position`
  // (counting all child elements), or at the end for -1 or the number of
  // child elements. Throws XmlError for any other position.
  Node InsertItem(int position) const;

  const std::string& item_tag() const { return item_tag_; }

 private:
  std::string item_tag_;
};

// A collection whose items are seen through the typed class `Item`, which
// must be constructible from a Node.
template <class Item>
class Collection : public CollectionBase {
 public:
  using CollectionBase::CollectionBase;

  // Typed forms of ItemAt, AddItem and InsertItem.
  Item At(int index) const { return Item(ItemAt(index)); }
  Item Add() const { return Item(AddItem()); }
  Item Insert(int position) const { return Item(InsertItem(position)); }
};

}  // namespace tarv::xml

#endif  // TARV_PLATFORM_XML_COLLECTION_H_
