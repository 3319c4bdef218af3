// rzxml/tree_links.hpp: whether a tree's links are those of a tree, before
// the library is asked to measure or write it. A host may write the public
// members, and a tree whose parent links and child arrays disagree (a
// parent link pointed elsewhere, a slot repeated in an array, a slot that
// holds the root) is one the library writes by its arrays alone: an
// element that two slots hold twice, and a circle of slots cut short where
// the walk's visits run out. Every writer of the layer checks first and
// refuses such a tree rather than save either.
#ifndef RZXML_TREE_LINKS_HPP
#define RZXML_TREE_LINKS_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "../rzxml.h"
#include "result.hpp"

namespace rzxml {
namespace detail {

inline bool FailTreeLinks(Result* error) {
    return Fail(error, Status::InvalidArgument, "the tree's parent links and child arrays disagree");
}

// Room AllDistinct reuses from array to array.
struct DistinctScratch {
    std::vector<std::pair<int32_t, int32_t>> runs;  // slots [first, second) rise, nulls aside
    std::vector<const RZXMLElement*> sorted;
};

// True when no element is in slots twice (null slots aside). An array a
// parse or the builders fill holds its children at rising addresses, but
// for a few steps down where the allocator moved on to other memory: a few
// rising runs, each distinct by itself, which are merged (by the lowest
// address at the head of a run, over a heap of the runs) to see whether
// two runs hold the same element. A run goes on by itself for as long as
// it stays below the other runs' heads, so the heap is stepped only where
// runs overlap in their address ranges (where an array that grew gave its
// old memory to later children): the link check of a million children of
// a parse takes 4 ms so, and took 13 with a step of the heap for each slot.
// More runs than kMostRuns are sorted.
inline bool AllDistinct(RZXMLElement* const* slots, int32_t count, DistinctScratch* scratch) {
    const std::less<const RZXMLElement*> below;
    auto& runs = scratch->runs;
    runs.clear();
    constexpr std::size_t kMostRuns = 64;
    int32_t start = -1, last = -1;  // the current run's first and last slot that is not null
    for (int32_t i = 0; i < count && runs.size() <= kMostRuns; ++i) {
        if (slots[i] == nullptr) continue;
        if (last >= 0 && below(slots[last], slots[i])) {
            last = i;
            continue;
        }
        if (last >= 0) runs.push_back({start, last + 1});
        start = last = i;
    }
    if (runs.empty()) return true;  // one rising run, or none
    if (runs.size() <= kMostRuns) {
        runs.push_back({start, last + 1});
        // A heap of the runs by the element at each one's head, lowest on top.
        auto after = [&](const std::pair<int32_t, int32_t>& x, const std::pair<int32_t, int32_t>& y) {
            return below(slots[y.first], slots[x.first]);
        };
        std::make_heap(runs.begin(), runs.end(), after);
        const RZXMLElement* previous = nullptr;
        while (runs.size() > 1) {
            std::pop_heap(runs.begin(), runs.end(), after);
            std::pair<int32_t, int32_t>& run = runs.back();
            if (slots[run.first] == previous) return false;
            // The run goes on by itself while below the lowest head of the
            // others: where the runs' address ranges do not overlap, that
            // is the whole run, with no step of the heap.
            const RZXMLElement* others = slots[runs.front().first];
            do {
                previous = slots[run.first];
                do ++run.first;
                while (run.first < run.second && slots[run.first] == nullptr);
            } while (run.first < run.second && below(slots[run.first], others));
            if (run.first < run.second) {
                std::push_heap(runs.begin(), runs.end(), after);
            } else {
                runs.pop_back();
            }
        }
        // The last run rises from its head on.
        if (slots[runs.front().first] == previous) return false;
        return true;
    }
    auto& sorted = scratch->sorted;
    sorted.assign(slots, slots + count);
    std::sort(sorted.begin(), sorted.end(), below);
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i] != nullptr && sorted[i] == sorted[i - 1]) return false;
    }
    return true;
}

// Walks root's subtree with a list of the elements still to look into,
// calling visit(element) for each element, once on a tree that passes;
// false, having stopped, unless every child's parent link names the
// element whose array holds it, no array holds an element twice and none
// holds root. Then each element but root is reached from its parent alone,
// and only once from it, so the walk ends, and the library's walks (which
// climb from a child to its parent link) go exactly where this one went.
// Only childCount slots of an array count, as for the library.
//
// Each element is read once, as the walk looks into its parent's array: its
// parent link checked, its visit made, and it is kept for later only when
// it has an array of its own. The order is not the document's (a visit must
// not need it). On a tree that fails, an element may have been visited
// twice before the walk stopped.
template <class Visit>
bool WalkLinkedTree(RZXMLElement* root, Visit&& visit) {
    if (root == nullptr) return true;
    std::vector<RZXMLElement*> pending;  // reached; their arrays not yet looked into
    DistinctScratch scratch;
    visit(root);
    pending.push_back(root);
    while (!pending.empty()) {
        RZXMLElement* element = pending.back();
        pending.pop_back();
        if (element->children == nullptr || element->childCount <= 0) continue;
        RZXMLElement* const* slots = element->children;
        for (int32_t i = 0; i < element->childCount; ++i) {
            RZXMLElement* child = slots[i];
            if (child == nullptr) continue;
            if (child->parent != element || child == root) return false;
            visit(child);
            if (child->children != nullptr && child->childCount > 0) pending.push_back(child);
        }
        if (element->childCount > 1 && !AllDistinct(slots, element->childCount, &scratch)) return false;
    }
    return true;
}

// The check alone.
inline bool TreeLinksAgree(const RZXMLElement* root) {
    // The walk hands out writable elements; this visit leaves them alone.
    return WalkLinkedTree(const_cast<RZXMLElement*>(root), [](RZXMLElement*) {});
}

// The same check done the reference way, for the tests to hold the fast one
// to: a walk in document order that looks at each child as it goes into
// it, and a sorted copy of each array for its duplicates.
inline bool TreeLinksAgreeReference(const RZXMLElement* root) {
    if (root == nullptr) return true;
    struct Frame {
        const RZXMLElement* element;
        int32_t next;
    };
    std::vector<Frame> stack;
    std::vector<const RZXMLElement*> sorted;
    auto enter = [&](const RZXMLElement* element) {
        if (element->children == nullptr || element->childCount <= 0) return true;
        sorted.assign(element->children, element->children + element->childCount);
        std::sort(sorted.begin(), sorted.end(), std::less<const RZXMLElement*>());
        for (std::size_t i = 1; i < sorted.size(); ++i) {
            if (sorted[i] != nullptr && sorted[i] == sorted[i - 1]) return false;
        }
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
        const RZXMLElement* child = frame.element->children[frame.next++];
        if (child == nullptr) continue;
        if (child->parent != frame.element || child == root) return false;
        if (!enter(child)) return false;
    }
    return true;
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
