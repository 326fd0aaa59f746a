#ifndef TARV_PLATFORM_XML_BINDING_H_
#define TARV_PLATFORM_XML_BINDING_H_

// Declarations for the typed classes of the document units. A unit lists its
// elements, one line each, and gets the accessors named after them:
//
//   class TXMLPedidoType : public tarv::xml::Node {
//    public:
//     TARV_XML_NODE(TXMLPedidoType)
//     TARV_XML_TEXT(Folio)      // Get_Folio(), Set_Folio(text)
//     TARV_XML_TEXT(Estatus)
//   };
//   TARV_XML_COLLECTION(TXMLPedidosType, TXMLPedidoType, Pedido)
//
// Every accessor follows Node's rule: the child element is appended when
// missing, on reading too.

#include <string>
#include <string_view>

#include "platform/xml/collection.h"
#include "platform/xml/document.h"
#include "platform/xml/node.h"

// The constructor of an item class `Class` over an element.
#define TARV_XML_NODE(Class) \
  explicit Class(::tarv::xml::Node node) : ::tarv::xml::Node(node) {}

// Text element `Name`: Get_Name() and Set_Name(text).
#define TARV_XML_TEXT(Name)                                   \
  std::string Get_##Name() const { return ChildText(#Name); } \
  void Set_##Name(std::string_view value) const { SetChildText(#Name, value); }

// Integer element `Name`: Get_Name() (throws on empty or non-numeric text)
// and Set_Name(int).
#define TARV_XML_INTEGER(Name)                           \
  int Get_##Name() const { return ChildInteger(#Name); } \
  void Set_##Name(int value) const { SetChildInteger(#Name, value); }

// Child element `Name` bound to the class `Type`: Get_Name() only.
#define TARV_XML_ELEMENT(Type, Name) \
  Type Get_##Name() const { return Type(Child(#Name)); }

// A collection class `Class` of items `Item` with the tag `Tag`, and its item
// getter Get_Tag(index).
#define TARV_XML_COLLECTION(Class, Item, Tag)                          \
  class Class : public ::tarv::xml::Collection<Item> {                 \
   public:                                                             \
    explicit Class(::tarv::xml::Node node) : Collection(node, #Tag) {} \
    Item Get_##Tag(int index) const { return At(index); }              \
  };

#endif  // TARV_PLATFORM_XML_BINDING_H_
