// rzxml/element_edit.hpp: the steps behind Element's editing, on raw
// pointers: finding an element's index, making a tagged child without a
// table of exports, and moving a subtree when the removal of its source
// replaces siblings by copies.
#ifndef RZXML_ELEMENT_EDIT_HPP
#define RZXML_ELEMENT_EDIT_HPP

#include <cstdint>
#include <string_view>
#include <vector>

#include "../rzxml.h"
#include "views.hpp"

namespace rzxml {
namespace detail {

// An element that gains a child or a body text is no longer self-closing:
// its content would otherwise be written after the "/>" (the rule every
// editing handle follows).
inline void GainsContent(RZXMLElement* element) {
    if (element->tag != nullptr && element->tag->emptyElement == 1) element->tag->emptyElement = 0;
}

// The index of element in its parent's array, by a scan (the library keeps
// its own hint private); -1 for a root. Costs a pass over the siblings.
inline int32_t IndexInParent(const RZXMLElement* element) {
    RZXMLElement* parent = element->parent;
    if (parent == nullptr) return -1;
    for (int32_t i = 0; i < parent->GetChildCount(); ++i) {
        if (parent->GetChild(i) == element) return i;
    }
    return -1;
}

// True when candidate is element or one of its ancestors.
inline bool IsSelfOrAncestor(const RZXMLElement* candidate, const RZXMLElement* element) {
    for (const RZXMLElement* up = element; up != nullptr; up = up->parent) {
        if (up == candidate) return true;
    }
    return false;
}

inline bool HasNamedTag(const RZXMLElement* element) {
    return element != nullptr && element->tag != nullptr && element->tag->name != nullptr;
}

// The children that RemoveChildren(name) removes: those with a named tag
// (name empty: any name), tagless and nameless ones never.
inline int32_t CountNamedChildren(RZXMLElement* parent, std::u16string_view name, bool anyName) {
    int32_t count = 0;
    for (int32_t i = 0; i < parent->GetChildCount(); ++i) {
        RZXMLElement* child = parent->GetChild(i);
        if (HasNamedTag(child) && (anyName || TagName(child) == name)) ++count;
    }
    return count;
}

// Appends a new last child of parent with a tag named name. The handles
// have no table of exports to make a tag with, so the new child reads one
// from "<a></a>" with its own Parse, which then takes the name. On any
// failure the child is removed again (it is the last, so no sibling is
// replaced) and the answer is null. The child closes itself (<name/>)
// until it gains a child or a body text.
inline RZXMLElement* AppendNamedChild(RZXMLElement* parent, const char16_t* name, std::u16string_view nameView) {
    RZXMLElement* child = parent->AppendChildCopy(nullptr);
    if (child == nullptr) return nullptr;
    static constexpr char16_t kEmptyPair[] = u"<a></a>";
    int32_t position = 0;
    bool named = child->Parse(kEmptyPair, &position, 7) && child->tag != nullptr;
    if (named) {
        child->tag->SetName(name);
        named = TagName(child) == nameView;  // without memory SetName keeps the old name
    }
    if (!named) {
        parent->RemoveChild(parent->GetChildCount() - 1);
        return nullptr;
    }
    child->tag->emptyElement = 1;
    GainsContent(parent);
    return child;
}

// Inserts a new child named name at index (clamped: below 0 is 0, past the
// end appends). Made last and copied into place, then the last removed, so
// that no later sibling is replaced on the way and a failure leaves the
// children as they were.
inline RZXMLElement* InsertNamedChild(RZXMLElement* parent, int32_t index, const char16_t* name,
                                      std::u16string_view nameView) {
    const int32_t count = parent->GetChildCount();
    if (index < 0) index = 0;
    RZXMLElement* made = AppendNamedChild(parent, name, nameView);
    if (made == nullptr || index >= count) return made;
    const bool placed = parent->InsertChildCopy(index, made);
    parent->RemoveChild(parent->GetChildCount() - 1);
    return placed ? parent->GetChild(index) : nullptr;
}

// Appends a copy of source to destination, then removes source from its
// parent. The removal replaces every later sibling of source by a copy, so
// when destination lies inside one of them, the pointers to the new copy
// and its ancestors go stale: the copy is found again from the root by its
// path of indices, one less at the level of source's parent where the path
// went past source. Null, changing nothing, for a source without a parent,
// one that is destination or its ancestor, or without memory.
inline RZXMLElement* MoveSubtree(RZXMLElement* destination, RZXMLElement* source) {
    RZXMLElement* sourceParent = source->parent;
    if (sourceParent == nullptr || IsSelfOrAncestor(source, destination)) return nullptr;
    const int32_t sourceIndex = IndexInParent(source);
    if (sourceIndex < 0) return nullptr;
    RZXMLElement* copy = destination->AppendChildCopy(source);
    if (copy == nullptr) return nullptr;
    GainsContent(destination);
    // The path from the root down to the copy, deepest last.
    std::vector<int32_t> path;
    RZXMLElement* root = copy;
    for (RZXMLElement* up = copy; up->parent != nullptr; up = up->parent) {
        path.push_back(IndexInParent(up));
        root = up->parent;
    }
    sourceParent->RemoveChild(sourceIndex);
    // Walk down again; only nodes below sourceParent can have been replaced,
    // and sourceParent itself is one of the nodes reached first.
    RZXMLElement* at = root;
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
        int32_t index = *step;
        if (at == sourceParent && index > sourceIndex) --index;
        at = at->GetChild(index);
        if (at == nullptr) return nullptr;
    }
    return at;
}

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_ELEMENT_EDIT_HPP
