// The document-order walk of writing and outlining. It visits exactly
// what the model's WalkTree visits, in the same order and with the same
// climbs through parent links (so a tree whose links a host has broken is
// walked the same way too), but it spends less per element: a child
// without children is left at once instead of being descended into and
// climbed out of, and a climb to a parent with at most one child needs no
// look at its array.
#ifndef RZXML_MARKUP_DOCUMENT_WALK_H
#define RZXML_MARKUP_DOCUMENT_WALK_H

#include <stdint.h>

#include "model/child_array.h"
#include "model/construct.h"
#include "rzxml.h"

namespace rzxml {

// The index in up's array after node, where a walk climbing from node to
// up carries on: what FindChildIndex gives plus one, or the end when node
// is not there. A parent of at most one child gives its count either way.
inline int32_t NextAfterChild(const RZXMLElement& up, const RZXMLElement* node) {
    if (up.childCount <= 1) return up.childCount;
    const int32_t hint = detail::Construct::IndexInParent(*node);
    if (up.children != nullptr && hint >= 0 && hint < up.childCount && up.children[hint] == node) {
        return hint + 1;
    }
    const int32_t index = FindChildIndex(up, node);
    return index < 0 ? up.childCount : index + 1;
}

// Siblings are visited in array order, but each lives in memory of its
// own: asking for the objects a few siblings ahead keeps the walk from
// waiting on every one of them in turn.
inline void PrefetchAhead(const RZXMLElement& node, int32_t next) {
    constexpr int32_t kElementsAhead = 8, kTagsAhead = 4;
    if (node.childCount - next > kElementsAhead) __builtin_prefetch(node.children[next + kElementsAhead]);
    if (node.childCount - next > kTagsAhead) {
        const RZXMLElement* later = node.children[next + kTagsAhead];
        if (later != nullptr) __builtin_prefetch(later->tag);
    }
}

// Visitor: bool Enter(const RZXMLElement* element): true to visit the
//              element's children and then call Leave for it;
//          void Leave(const RZXMLElement* element).
// Returns true when the walk was regular: every element it reached has a
// parent link to the element whose array held it, so every entered element
// was left exactly once and nothing else was.
template <class Visitor>
bool WalkDocumentOrder(const RZXMLElement* root, Visitor& visitor) {
    if (root == nullptr || !visitor.Enter(root)) return true;
    bool regular = true;
    const RZXMLElement* node = root;
    int32_t next = 0;  // index of node's next child to visit
    for (;;) {
        if (next < node->childCount && node->children != nullptr) {
            PrefetchAhead(*node, next);
            const RZXMLElement* child = node->children[next++];
            if (child == nullptr || !visitor.Enter(child)) continue;
            if (child->parent != node) {
                regular = false;
            } else if (!(child->childCount > 0 && child->children != nullptr) &&
                       (node->childCount <= 1 || detail::Construct::IndexInParent(*child) == next - 1)) {
                // Climbing out of this leaf would come back here, at next.
                visitor.Leave(child);
                continue;
            }
            node = child;
            next = 0;
            continue;
        }
        visitor.Leave(node);
        if (node == root) return regular;
        const RZXMLElement* up = node->parent;
        if (up == nullptr) return false;  // a broken link: nothing to climb to
        next = NextAfterChild(*up, node);
        node = up;
    }
}

}  // namespace rzxml

#endif
