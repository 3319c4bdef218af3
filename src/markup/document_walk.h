// The document-order walks of writing and outlining. They visit exactly
// what the model's WalkTree visits, in the same order and at the same
// depths, and take its steps (model/tree_walk.h: HasChildren, ClimbsBackTo, and
// NextAfterChild for a climb), but spend less per element.
//
// WalkDocumentOrderReference climbs through parent links as WalkTree does, going
// down only to children whose links agree with their places and handing
// the rest over to the walk by the arrays (model/array_walk.h) at the first
// that does not, and is the walk for visitors that must leave every
// element: a child without children is left at once instead of being
// descended into and climbed out of, and a climb to a parent of at most one
// child needs no look at its array.
//
// WalkRegularTree is for visitors with nothing to do on leaving: it keeps
// the last few elements whose later children are still to come, and from
// the end of a subtree goes straight back to the nearest of them instead of
// climbing every level in between. That is only the same walk where each
// child's parent link and index hint agree with the array holding it; it
// checks that as it goes and answers false as soon as they do not (or a
// slot holds the root). A build with RZXML_REFERENCE_PATHS leaves it out
// and walks with WalkDocumentOrderReference alone.
#ifndef RZXML_MARKUP_DOCUMENT_WALK_H
#define RZXML_MARKUP_DOCUMENT_WALK_H

#include <stdint.h>

#include "model/child_array.h"
#include "model/construct.h"
#include "model/tree_walk.h"
#include "rzxml.h"

namespace rzxml {

// A climb waits on each parent in turn, and a deep chain's parents are
// long out of the cache by then. Elements a parse makes lie at a steady
// distance from their parents, so the parent a few levels further up is
// most likely that distance again, times the levels, away: asking for it
// now overlaps the waits. A wrong guess costs one useless request.
[[gnu::always_inline]] inline void PrefetchAncestor(const RZXMLElement* node, const RZXMLElement* up) {
    constexpr uintptr_t kLevelsAhead = 48;
    const uintptr_t step = reinterpret_cast<uintptr_t>(node) - reinterpret_cast<uintptr_t>(up);
    const uintptr_t guess = reinterpret_cast<uintptr_t>(up) - kLevelsAhead * step;
    __builtin_prefetch(reinterpret_cast<const void*>(guess));
    __builtin_prefetch(reinterpret_cast<const void*>(guess + 64));
    __builtin_prefetch(reinterpret_cast<const void*>(guess + 128));
}

// Moves next past node's next child and enters it, at the depth below
// node's: the child when it is to be visited further, null when it is
// missing or the visitor passed it over.
template <class Visitor>
[[gnu::always_inline]] inline const RZXMLElement* EnterNextChild(const RZXMLElement& node, int32_t& next, int32_t depth,
                                                                 Visitor& visitor) {
    PrefetchAhead<Visitor::kPrefetchTags>(node, next);
    const RZXMLElement* child = node.children[next++];
    return child != nullptr && visitor.Enter(child, depth + 1) ? child : nullptr;
}

// The visitors' operations are forced inline, as the walks are: a call per
// element would cost more than most of them do.
//
// A document walk's visitor as the walk by the arrays takes it.
template <class Visitor>
struct ArraySteps {
    Visitor& visitor;
    WalkStep Enter(const RZXMLElement* element, int32_t depth) {
        return visitor.Enter(element, depth) ? WalkStep::Descend : WalkStep::Pass;
    }
    void Leave(const RZXMLElement* element, int32_t) { visitor.Leave(element); }
};

// Visitor: bool Enter(const RZXMLElement* element, int32_t depth): true to
//              visit the element's children and then call Leave for it;
//          void Leave(const RZXMLElement* element);
//          static constexpr bool kPrefetchTags.
// The root has depth 0. Finished, unless the walk handed over to the arrays
// ended early there.
template <class Visitor>
[[gnu::always_inline]] inline ArrayWalkEnd WalkDocumentOrderReference(const RZXMLElement* root, Visitor& visitor) {
    if (root == nullptr || !visitor.Enter(root, 0)) return ArrayWalkEnd::Finished;
    const RZXMLElement* node = root;
    int32_t next = 0;  // index of node's next child to visit
    int32_t depth = 0;
    for (;;) {
        if (next < node->childCount && node->children != nullptr) {
            const int32_t index = next;
            const RZXMLElement* child = EnterNextChild(*node, next, depth, visitor);
            if (child == nullptr) continue;
            if (!HasChildren(child)) {
                // Nothing to climb back from: the walk goes on here, at next.
                visitor.Leave(child);
                continue;
            }
            if (!AgreesBelow(root, node, child, index)) {
                ArraySteps<Visitor> steps{visitor};
                return HandOverToArrays(root, node, next, child, steps);
            }
            node = child;
            next = 0;
            ++depth;
            continue;
        }
        visitor.Leave(node);
        if (node == root) return ArrayWalkEnd::Finished;
        const RZXMLElement* up = node->parent;  // agrees: the walk came down from it
        PrefetchAncestor(node, up);
        next = NextAfterChild(*up, node);
        node = up;
        --depth;
    }
}

#if !defined(RZXML_REFERENCE_PATHS)
// Visitor: bool Enter(const RZXMLElement* element, int32_t depth): true to
//              visit the element's children;
//          static constexpr bool kPrefetchTags.
// True when the walk is done; false when it met a child whose links do not
// agree with its place (what was visited until then is to be thrown away).
template <class Visitor>
[[gnu::always_inline]] inline bool WalkRegularTree(const RZXMLElement* root, Visitor& visitor) {
    if (root == nullptr || !visitor.Enter(root, 0)) return true;
    // Where the walk goes on after the current subtree: the element, its
    // next child and its depth. A ring: when it is full the shallowest goes,
    // and the walk climbs to find it again once the ring is empty.
    struct Resume {
        const RZXMLElement* element;
        int32_t next;
        int32_t depth;
    };
    ResumeRing<Resume> ring;

    const RZXMLElement* node = root;
    int32_t next = 0;
    int32_t depth = 0;
    for (;;) {
        if (next < node->childCount && node->children != nullptr) {
            const int32_t index = next;
            const RZXMLElement* child = EnterNextChild(*node, next, depth, visitor);
            if (child == nullptr) continue;
            if (!AgreesBelow(root, node, child, index)) return false;
            if (!HasChildren(child)) continue;
            if (next < node->childCount) ring.Push(Resume{node, next, depth});
            node = child;
            next = 0;
            ++depth;
            continue;
        }
        Resume back;
        if (ring.Pop(&back)) {
            node = back.element;
            next = back.next;
            depth = back.depth;
            continue;
        }
        if (!ring.Forgot() || node == root) return true;
        const RZXMLElement* up = node->parent;
        PrefetchAncestor(node, up);
        next = NextAfterChild(*up, node);
        node = up;
        --depth;
    }
}
#endif

}  // namespace rzxml

#endif
