// The library's only way to make model objects and to reach their private
// state. Every maker returns null when memory runs out and then leaves
// nothing behind.
#ifndef RZXML_MODEL_CONSTRUCT_H
#define RZXML_MODEL_CONSTRUCT_H

#include "rzxml.h"

namespace rzxml {
namespace detail {

struct Construct {
    static RZXMLAttribute* NewAttribute();
    // An attribute holding copies of name and value (either may be null).
    static RZXMLAttribute* NewAttribute(const WideChar* name, const WideChar* value);
    // A copy of source and of every attribute after it; null source gives null.
    static RZXMLAttribute* CopyChain(const RZXMLAttribute* source);

    static RZXMLTag* NewTag();
    // A copy of source's name, flag and whole chain; null source gives an empty tag.
    static RZXMLTag* CopyTag(const RZXMLTag* source);

    static RZXMLElement* NewElement();
    // A parentless deep copy of source's subtree; null source gives an empty element.
    static RZXMLElement* CopyElement(const RZXMLElement* source);

    static RZXMLListElement* NewList();

    // Which of the four classes object is, told by its vtable pointer.
    enum class Kind { Attribute, Tag, Element, List, Unknown };
    static Kind KindOf(const void* object);

    // Private bookkeeping of an element's child array.
    static int32_t& ChildCapacity(RZXMLElement& element) { return element.childCapacity; }
    static int32_t& IndexInParent(RZXMLElement& element) { return element.indexInParent; }
    static int32_t IndexInParent(const RZXMLElement& element) { return element.indexInParent; }
};

}  // namespace detail
}  // namespace rzxml

#endif
