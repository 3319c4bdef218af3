// Depth-first, document-order walk over a subtree without recursion: the
// walk climbs back through parent links, so a tree of any depth is walked
// on a constant amount of stack. WalkTree is the walk of selection and of
// the deep copy's reference path; the steps here are shared with the regular
// copy and with the writer's and outline's walks (markup/document_walk.h).
// It goes down only to a child whose links agree with its place (so every
// climb goes back the way it came) and hands the rest of the walk over to
// the walk by the arrays (array_walk.h) at the first that does not.
#ifndef RZXML_MODEL_TREE_WALK_H
#define RZXML_MODEL_TREE_WALK_H

#include <stdint.h>

#include "array_walk.h"
#include "child_array.h"
#include "construct.h"
#include "rzxml.h"

namespace rzxml {

// The steps every walk of the tree shares: WalkTree here, and the
// writer's and outline's walks (markup/document_walk.h).

inline bool HasChildren(const RZXMLElement* element) { return element->childCount > 0 && element->children != nullptr; }

// The index in up's array after node, where a walk climbing from node to
// up carries on: what FindChildIndex gives plus one, or the end when node
// is not there. The index hint settles it at once where it holds, and a
// parent of at most one child gives its count either way.
inline int32_t NextAfterChild(const RZXMLElement& up, const RZXMLElement* node) {
    if (up.childCount <= 1) return up.childCount;
    const int32_t hint = detail::Construct::IndexInParent(*node);
    if (up.children != nullptr && hint >= 0 && hint < up.childCount && up.children[hint] == node) {
        return hint + 1;
    }
    const int32_t index = FindChildIndex(up, node);
    return index < 0 ? up.childCount : index + 1;
}

// True when a climb from child, the one at index in node's array, comes
// back to node at index + 1: where that holds for every child, a walk may
// go back to an element without climbing to it.
inline bool ClimbsBackTo(const RZXMLElement* node, const RZXMLElement* child, int32_t index) {
    return child->parent == node && (node->childCount <= 1 || detail::Construct::IndexInParent(*child) == index);
}

// Siblings are visited in array order, but each lives in memory of its
// own: asking for the element a few siblings ahead keeps the walk from
// waiting on every one of them in turn. A visitor that does little with
// each element (the outline) gains from asking for its tag as well; for
// the others that costs a load they wait on more than it gains, so it is
// theirs to choose (the writer's Visitor::kPrefetchTags; the deep copy
// asks for elements alone).
//
// Forced inline: GCC takes a small function of nothing but prefetches for
// one without effects and drops the call before it would inline it.
template <bool kTags>
[[gnu::always_inline]] inline void PrefetchAhead(const RZXMLElement& node, int32_t next) {
    constexpr int32_t kElementsAhead = 8, kTagsAhead = 4;
    if (node.childCount - next > kElementsAhead) __builtin_prefetch(node.children[next + kElementsAhead]);
    if (kTags && node.childCount - next > kTagsAhead) {
        const RZXMLElement* later = node.children[next + kTagsAhead];
        if (later != nullptr) __builtin_prefetch(later->tag);
    }
}

// Where a regular walk goes on after the subtree it is in: the places of
// the last kPlaces elements whose later children are still to come. When
// the ring is full the oldest (the shallowest) is forgotten, and a walk
// that finds the ring empty after that must climb to find its way on.
// Used by the writer's walk (markup/document_walk.h) and the deep copy.
template <class Place, int32_t kPlaces = 64>
class ResumeRing {
public:
    [[gnu::always_inline]] void Push(const Place& place) {
        places_[top_] = place;
        top_ = (top_ + 1) % kPlaces;
        if (held_ == kPlaces) {
            forgot_ = true;
        } else {
            ++held_;
        }
    }
    // Takes the newest place; false when the ring holds none.
    [[gnu::always_inline]] bool Pop(Place* place) {
        if (held_ == 0) return false;
        top_ = (top_ + kPlaces - 1) % kPlaces;
        --held_;
        *place = places_[top_];
        return true;
    }
    // True once a place has been pushed out of the full ring.
    bool Forgot() const { return forgot_; }

private:
    Place places_[kPlaces];
    int32_t top_ = 0;
    int32_t held_ = 0;
    bool forgot_ = false;
};

// True when node's child at index may be gone down to by a walk of root's
// subtree that climbs back through parent links: its links agree with its
// place, and it is not root (only a slot holding root can bring a walk
// whose every step down agrees back to an element it is inside).
inline bool AgreesBelow(const RZXMLElement* root, const RZXMLElement* node, const RZXMLElement* child, int32_t index) {
    return ClimbsBackTo(node, child, index) && child != root;
}

// The path from root down to node, which a walk came down by children that
// agree with their places, as the walk by the arrays keeps it: each element
// with its next child to visit, node's being next. False when memory runs out.
template <class Element>
bool PathByLinks(Element* root, Element* node, int32_t next, TrivialStack<ArrayFrame<Element>>& path) {
    if (!path.Push(ArrayFrame<Element>{node, next})) return false;
    for (Element* below = node; below != root;) {
        Element* up = below->parent;
        if (!path.Push(ArrayFrame<Element>{up, NextAfterChild(*up, below)})) return false;
        below = up;
    }
    for (size_t i = 0, j = path.Size() - 1; i < j; ++i, --j) {
        const ArrayFrame<Element> frame = path[i];
        path[i] = path[j];
        path[j] = frame;
    }
    return true;
}

// Hands a walk over to the arrays where it met child, the one before next
// in node's array, entered already and to be descended into, whose links do
// not agree with its place.
template <class Element, class Visitor>
ArrayWalkEnd HandOverToArrays(Element* root, Element* node, int32_t next, Element* child, Visitor& visitor) {
    TrivialStack<ArrayFrame<Element>> path;
    if (!PathByLinks(root, node, next, path) || !path.Push(ArrayFrame<Element>{child, 0})) {
        return ArrayWalkEnd::NoMemory;
    }
    return WalkOnByArrays(root, path, visitor);
}

// The number of distinct elements up element's parent links, which may
// come round in a circle (a host may have written them so): two climbers,
// the faster one jumping ahead in powers of two, find the circle's length
// and where it starts.
inline uint64_t CountAncestors(const RZXMLElement* element) {
    const RZXMLElement* first = element->parent;
    if (first == nullptr) return 0;
    const RZXMLElement* slow = first;
    const RZXMLElement* fast = first->parent;
    uint64_t power = 1, circle = 1, climbed = 1;
    while (fast != slow) {
        if (fast == nullptr) return climbed;
        if (power == circle) {
            slow = fast;
            power *= 2;
            circle = 0;
        }
        fast = fast->parent;
        ++circle;
        ++climbed;
    }
    slow = fast = first;
    for (uint64_t i = 0; i < circle; ++i) fast = fast->parent;
    uint64_t lead = 0;
    for (; slow != fast; ++lead) {
        slow = slow->parent;
        fast = fast->parent;
    }
    return lead + circle;
}

// Visitor: WalkStep Enter(Element* element, int32_t depth);
//          void Leave(Element* element, int32_t depth);
// The root has depth 0. Returns false when a visitor stopped the walk, and
// when a walk handed over to the arrays ended before it was done.
// Element is RZXMLElement or const RZXMLElement.
template <class Element, class Visitor>
bool WalkTree(Element* root, Visitor& visitor) {
    if (root == nullptr) return true;
    WalkStep step = visitor.Enter(root, 0);
    if (step == WalkStep::Stop) return false;
    if (step != WalkStep::Descend) {
        if (step == WalkStep::SkipChildren) visitor.Leave(root, 0);
        return true;
    }
    Element* node = root;
    int32_t depth = 0;
    int32_t next = 0;  // index of node's next child to visit
    for (;;) {
        if (next < node->childCount && node->children != nullptr) {
            Element* child = node->children[next];
            if (child == nullptr) {
                ++next;
                continue;
            }
            step = visitor.Enter(child, depth + 1);
            if (step == WalkStep::Descend && !HasChildren(child)) {
                // Nothing to climb back from: it is left at once, wherever its parent link points.
                visitor.Leave(child, depth + 1);
                ++next;
                continue;
            }
            if (step == WalkStep::Descend) {
                if (!AgreesBelow(root, node, child, next)) {
                    return HandOverToArrays(root, node, next + 1, child, visitor) == ArrayWalkEnd::Finished;
                }
                node = child;
                ++depth;
                next = 0;
                continue;
            }
            if (step == WalkStep::Stop) return false;
            if (step == WalkStep::SkipChildren) {
                visitor.Leave(child, depth + 1);
                ++next;
            } else if (step == WalkStep::Pass) {
                ++next;
            } else {
                next = node->childCount;  // SkipSiblings
            }
            continue;
        }
        visitor.Leave(node, depth);
        if (node == root) return true;
        Element* up = node->parent;  // agrees: the walk came down from it
        next = NextAfterChild(*up, node);
        node = up;
        --depth;
    }
}

}  // namespace rzxml

#endif
