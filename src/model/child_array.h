// The element's child array. Hosts see children[0 .. childCount - 1] and a
// null array when there are none; behind that the array keeps spare slots
// and grows geometrically, so appending n children costs O(n) in all. The
// array's block starts with a small header (its capacity and the way back
// to its page) in front of the slots that children points to.
#ifndef RZXML_MODEL_CHILD_ARRAY_H
#define RZXML_MODEL_CHILD_ARRAY_H

#include <stdint.h>

#include "construct.h"
#include "page_store.h"
#include "rzxml.h"

namespace rzxml {

// What stands in front of the slots.
struct ChildArrayHeader {
    uint32_t offset;   // of this header into its page
    int32_t capacity;  // slots after the header
};
static_assert(sizeof(ChildArrayHeader) == sizeof(RZXMLElement*), "the slots stay aligned");

inline ChildArrayHeader* ChildArrayHeaderOf(RZXMLElement** slots) {
    return reinterpret_cast<ChildArrayHeader*>(slots) - 1;
}

// Slots allocated behind children; 0 without an array.
inline int32_t ChildCapacity(const RZXMLElement& element) {
    return element.children == nullptr ? 0 : ChildArrayHeaderOf(element.children)->capacity;
}

// Makes room for at least slots children; false (nothing changed) when
// memory runs out or slots cannot be counted in 32 bits. A builder, when
// given, supplies small arrays.
bool ReserveChildSlots(RZXMLElement& element, int64_t slots, PageBuilder* builder = nullptr);

// Makes room for exactly slots children, with nothing spare: for a copy,
// which knows its final count. False (nothing changed) when memory runs out.
bool ReserveExactChildSlots(RZXMLElement& element, int32_t slots, PageBuilder* builder = nullptr);

// Frees the array: children null, childCount 0. The children themselves
// must already be gone or owned elsewhere.
void ReleaseChildArray(RZXMLElement& element);
// Gives the array behind slots (may be null) back, without writing to the
// element that held it, which may be going too.
inline void DropChildArray(RZXMLElement** slots, Reclaimer& reclaimer) {
    if (slots == nullptr) return;
    ChildArrayHeader* header = ChildArrayHeaderOf(slots);
    const size_t bytes = reclaimer.PoisoningActive()
                             ? sizeof(ChildArrayHeader) + static_cast<size_t>(header->capacity) * sizeof(RZXMLElement*)
                             : 0;
    reclaimer.Drop(header, header->offset, bytes);
}
inline void ReleaseChildArray(RZXMLElement& element, Reclaimer& reclaimer) {
    DropChildArray(element.children, reclaimer);
    element.children = nullptr;
    element.childCount = 0;
}

// Returns spare room after removals; keeps the array when shrinking fails.
void TrimChildArray(RZXMLElement& element);

// Stores child at index (a slot that exists) as a child of element.
inline void PlaceChild(RZXMLElement& element, int32_t index, RZXMLElement* child);

// Adds child as element's new last child without looking at where child
// comes from: for an element the library has just made (a parsed or copied
// one), which nothing else owns. False (nothing changed) when memory runs out.
// A builder, when given, supplies small arrays.
inline bool AppendFreshChild(RZXMLElement& element, RZXMLElement* child, PageBuilder* builder = nullptr);
// AppendFreshChild's way when the array is full.
bool AppendFreshChildGrowing(RZXMLElement& element, RZXMLElement* child, PageBuilder* builder);

// The position of child in element's array, or -1. Uses the child's index
// hint first, so walks stay linear.
int32_t FindChildIndex(const RZXMLElement& element, const RZXMLElement* child);

inline void PlaceChild(RZXMLElement& element, int32_t index, RZXMLElement* child) {
    element.children[index] = child;
    child->parent = &element;
    detail::Construct::IndexInParent(*child) = index;
}

inline bool AppendFreshChild(RZXMLElement& element, RZXMLElement* child, PageBuilder* builder) {
    if (element.childCount >= ChildCapacity(element)) {
        return AppendFreshChildGrowing(element, child, builder);
    }
    PlaceChild(element, element.childCount, child);
    ++element.childCount;
    return true;
}

}  // namespace rzxml

#endif
