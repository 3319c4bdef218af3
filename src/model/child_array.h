// The element's child array. Hosts see children[0 .. childCount - 1] and a
// null array when there are none; behind that the array keeps spare slots
// and grows geometrically, so appending n children costs O(n) in all.
//
// The 16-bit unit right in front of the slots (the place unit) leads back
// to the array's page: the slots' offset into it in steps of the slots'
// alignment (8 bytes with 8-byte pointers, 4 with 4-byte ones). A
// parse or a copy gives an element with one child a bare slot after its
// place unit, which usually fills the alignment gap behind the string
// carved before it (the element's name), so a chain of one-child elements
// costs no header at all. Every other array has a header in front of its
// slots that also counts them; the place unit is its last two bytes. The
// top bit of the place unit tells the two apart, and both travel with the
// array, so a host may move arrays between elements.
#ifndef RZXML_MODEL_CHILD_ARRAY_H
#define RZXML_MODEL_CHILD_ARRAY_H

#include <stddef.h>
#include <stdint.h>

#include "construct.h"
#include "page_store.h"
#include "rzxml.h"

namespace rzxml {

// What stands in front of the slots of an array with a header.
struct ChildArrayHeader {
    int32_t capacity;  // slots after the header
    uint16_t unused;
    uint16_t place;  // the place unit, without kBareSlot
};
static_assert(sizeof(ChildArrayHeader) % alignof(RZXMLElement*) == 0, "the slots stay aligned");

// In the place unit: the array is one bare slot, with no header.
constexpr uint16_t kBareSlot = 0x8000;
// Slots start on their own alignment, and every offset is a multiple of it.
constexpr size_t kPlaceStep = alignof(RZXMLElement*);
static_assert(kLargestPageBytes / kPlaceStep < kBareSlot, "every offset into a page fits the place unit");
// A bare slot's block: its place unit and the slot.
constexpr size_t kBareSlotLead = sizeof(uint16_t);
constexpr size_t kBareSlotBytes = kBareSlotLead + sizeof(RZXMLElement*);

inline uint16_t PlaceUnit(RZXMLElement* const* slots) { return reinterpret_cast<const uint16_t*>(slots)[-1]; }
inline bool IsBareSlot(RZXMLElement* const* slots) { return (PlaceUnit(slots) & kBareSlot) != 0; }
// The slots' offset into their page.
inline uint32_t SlotsOffset(RZXMLElement* const* slots) {
    return static_cast<uint32_t>(PlaceUnit(slots) & ~kBareSlot) * kPlaceStep;
}

// The place unit of slots offset bytes into their page.
inline uint16_t PlaceOf(uint32_t slotsOffset) { return static_cast<uint16_t>(slotsOffset / kPlaceStep); }

// One bare slot carved from builder: null when memory runs out. Inline for
// the copy, which gives most elements of a deep tree one.
inline RZXMLElement** TakeBareSlot(PageBuilder& builder) {
    uint32_t offset = 0;
    char* block = static_cast<char*>(builder.TakeLed(kBareSlotLead, kBareSlotBytes, alignof(RZXMLElement*), &offset));
    if (block == nullptr) return nullptr;
    const uint16_t place = static_cast<uint16_t>(kBareSlot | PlaceOf(offset + static_cast<uint32_t>(kBareSlotLead)));
    __builtin_memcpy(block, &place, sizeof(place));
    return reinterpret_cast<RZXMLElement**>(block + kBareSlotLead);
}

inline ChildArrayHeader* ChildArrayHeaderOf(RZXMLElement** slots) {
    return reinterpret_cast<ChildArrayHeader*>(slots) - 1;
}

// Slots allocated behind children; 0 without an array.
inline int32_t ChildCapacity(const RZXMLElement& element) {
    if (element.children == nullptr) return 0;
    return IsBareSlot(element.children) ? 1 : ChildArrayHeaderOf(element.children)->capacity;
}

// The block an array takes in its page: where it starts and how long it is.
inline char* ChildArrayBlock(RZXMLElement** slots) {
    return reinterpret_cast<char*>(slots) - (IsBareSlot(slots) ? kBareSlotLead : sizeof(ChildArrayHeader));
}
inline size_t ChildArrayBlockBytes(RZXMLElement** slots) {
    return IsBareSlot(slots) ? kBareSlotBytes
                             : sizeof(ChildArrayHeader) +
                                   static_cast<size_t>(ChildArrayHeaderOf(slots)->capacity) * sizeof(RZXMLElement*);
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
[[gnu::always_inline]] inline void DropChildArray(RZXMLElement** slots, Reclaimer& reclaimer) {
    if (slots == nullptr) return;
    char* block = ChildArrayBlock(slots);
    const uint32_t lead = static_cast<uint32_t>(reinterpret_cast<char*>(slots) - block);
    reclaimer.Drop(block, SlotsOffset(slots) - lead, reclaimer.PoisoningActive() ? ChildArrayBlockBytes(slots) : 0);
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

// A new empty element from builder, appended as element's new last child;
// null (element as it was) when memory runs out. Room for the child is
// made before the child itself, so that an element's first slot can sit
// right behind the name carved before it.
inline RZXMLElement* AppendNewChild(RZXMLElement& element, PageBuilder& builder);
// AppendNewChild's way when the array is full.
RZXMLElement* AppendNewChildGrowing(RZXMLElement& element, PageBuilder& builder);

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

inline RZXMLElement* AppendNewChild(RZXMLElement& element, PageBuilder& builder) {
    if (element.childCount >= ChildCapacity(element)) return AppendNewChildGrowing(element, builder);
    RZXMLElement* child = detail::Construct::NewElement(&builder);
    if (child == nullptr) return nullptr;
    PlaceChild(element, element.childCount, child);
    ++element.childCount;
    return child;
}

}  // namespace rzxml

#endif
