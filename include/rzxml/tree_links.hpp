// rzxml/tree_links.hpp: whether a tree's links are those of a tree, before
// the library is asked to measure or write it. A host may write the public
// members, and a tree whose parent links and child arrays disagree (a
// parent link pointed elsewhere, a slot repeated in an array, a slot that
// holds the root) takes the library's walks, which climb back through
// parent links, outside what the layer measured, or round in a circle for
// ever. Every writer of the layer checks first and refuses such a tree.
#ifndef RZXML_TREE_LINKS_HPP
#define RZXML_TREE_LINKS_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "../rzxml.h"
#include "result.hpp"

namespace rzxml {
namespace detail {

inline bool FailTreeLinks(Result* error) {
    return Fail(error, Status::InvalidArgument, "the tree's parent links and child arrays disagree");
}

// True when no element is in slots twice (null slots aside). Arrays a parse
// or the builders fill hold their children at rising addresses more often
// than not, and a rising run is distinct by itself: one look at each pair
// of neighbours. Otherwise a few slots are compared pair by pair, and many
// are sorted in scratch, which a walk reuses from array to array.
inline bool AllDistinct(RZXMLElement* const* slots, int32_t count, std::vector<const RZXMLElement*>* scratch) {
    int32_t rising = 1;
    while (rising < count && std::less<const RZXMLElement*>()(slots[rising - 1], slots[rising])) ++rising;
    if (rising >= count) return true;
    constexpr int32_t kPairwise = 16;
    if (count <= kPairwise) {
        for (int32_t i = 1; i < count; ++i) {
            if (slots[i] == nullptr) continue;
            for (int32_t j = 0; j < i; ++j) {
                if (slots[j] == slots[i]) return false;
            }
        }
        return true;
    }
    scratch->assign(slots, slots + count);
    std::sort(scratch->begin(), scratch->end(), std::less<const RZXMLElement*>());
    for (std::size_t i = 1; i < scratch->size(); ++i) {
        if ((*scratch)[i] != nullptr && (*scratch)[i] == (*scratch)[i - 1]) return false;
    }
    return true;
}

// Walks root's subtree in document order, with an explicit stack, calling
// visit(element) once for each element; false, having stopped, unless
// every child's parent link names the element whose array holds it, no
// array holds an element twice and none holds root. Then each element but
// root is reached from its parent alone, and only once from it, so the walk
// ends, and the library's walks (which climb from a child to its parent
// link) go exactly where this one went. Only childCount slots of an array
// count, as for the library.
template <class Visit>
bool WalkLinkedTree(RZXMLElement* root, Visit&& visit) {
    if (root == nullptr) return true;
    struct Frame {
        RZXMLElement* element;
        int32_t next;
    };
    std::vector<Frame> stack;
    std::vector<const RZXMLElement*> scratch;
    auto enter = [&](RZXMLElement* element) {
        visit(element);
        if (element->children == nullptr || element->childCount <= 0) return true;
        RZXMLElement* const* slots = element->children;
        for (int32_t i = 0; i < element->childCount; ++i) {
            const RZXMLElement* child = slots[i];
            if (child != nullptr && (child->parent != element || child == root)) return false;
        }
        if (!AllDistinct(slots, element->childCount, &scratch)) return false;
        stack.push_back({element, 0});
        return true;
    };
    if (!enter(root)) return false;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.element->childCount) {
            stack.pop_back();
            continue;
        }
        RZXMLElement* child = frame.element->children[frame.next++];
        if (child != nullptr && !enter(child)) return false;
    }
    return true;
}

// The check alone.
inline bool TreeLinksAgree(const RZXMLElement* root) {
    // The walk hands out writable elements; this visit leaves them alone.
    return WalkLinkedTree(const_cast<RZXMLElement*>(root), [](RZXMLElement*) {});
}

// True when the parent links up from element end at a root rather than
// come round again (the outline counts an element's depth by them). Two
// climbers, one twice as fast: a circle makes the fast one catch up.
inline bool AncestorsEndAtARoot(const RZXMLElement* element) {
    const RZXMLElement* slow = element;
    const RZXMLElement* fast = element;
    while (fast != nullptr && fast->parent != nullptr) {
        fast = fast->parent->parent;
        slow = slow->parent;
        if (fast == slow && fast != nullptr) return false;
    }
    return true;
}

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_TREE_LINKS_HPP
