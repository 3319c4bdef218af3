// rzxml/element_equal.hpp: deep comparison of two subtrees, behind
// Element::equals. Walks both trees at once with a stack of its own, so any
// depth is fine.
#ifndef RZXML_ELEMENT_EQUAL_HPP
#define RZXML_ELEMENT_EQUAL_HPP

#include <cstdint>
#include <vector>

#include "../rzxml.h"
#include "views.hpp"

namespace rzxml {

// Whether equals compares the tags' emptyElement flags (how each element
// is written: "<e/>" or "<e></e>") or leaves them out.
enum class EmptyElements { Compare, Ignore };

namespace detail {

// Same tag presence and name, same attributes in the same order (names and
// values), the flag when asked; the children are left to the walk.
inline bool SameTag(const RZXMLTag* a, const RZXMLTag* b, EmptyElements how) {
    if ((a == nullptr) != (b == nullptr)) return false;
    if (a == nullptr) return true;
    if ((a->name == nullptr) != (b->name == nullptr)) return false;
    if (Member(a->name, a->nameLength) != Member(b->name, b->nameLength)) return false;
    if (how == EmptyElements::Compare && a->emptyElement != b->emptyElement) return false;
    const RZXMLAttribute* x = a->firstAttribute;
    const RZXMLAttribute* y = b->firstAttribute;
    for (; x != nullptr && y != nullptr; x = x->next, y = y->next) {
        if (Name(x) != Name(y) || Value(x) != Value(y)) return false;
    }
    return x == nullptr && y == nullptr;
}

inline bool SameNode(RZXMLElement* a, RZXMLElement* b, EmptyElements how) {
    return SameTag(a->tag, b->tag, how) && BodyText(a) == BodyText(b) && a->GetChildCount() == b->GetChildCount();
}

// Deep equality of the subtrees at a and b; null equals only null.
inline bool EqualTrees(RZXMLElement* a, RZXMLElement* b, EmptyElements how) {
    if (a == nullptr || b == nullptr) return a == b;
    if (!SameNode(a, b, how)) return false;
    struct Pair {
        RZXMLElement* a;
        RZXMLElement* b;
        int32_t next;  // the next child pair to compare
    };
    std::vector<Pair> stack;
    stack.push_back({a, b, 0});
    while (!stack.empty()) {
        Pair& top = stack.back();
        if (top.next >= top.a->GetChildCount()) {
            stack.pop_back();
            continue;
        }
        RZXMLElement* x = top.a->GetChild(top.next);
        RZXMLElement* y = top.b->GetChild(top.next);
        ++top.next;
        if (x == nullptr || y == nullptr) {
            if (x != y) return false;
            continue;
        }
        if (!SameNode(x, y, how)) return false;
        if (x->GetChildCount() > 0) stack.push_back({x, y, 0});
    }
    return true;
}

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_ELEMENT_EQUAL_HPP
