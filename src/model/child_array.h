// The element's child array. Hosts see children[0 .. childCount - 1] and a
// null array when there are none; behind that the array keeps spare slots
// and grows geometrically, so appending n children costs O(n) in all. The
// array's block starts with a small header (its capacity and the way back
// to its page) in front of the slots that children points to.
#ifndef RZXML_MODEL_CHILD_ARRAY_H
#define RZXML_MODEL_CHILD_ARRAY_H

#include <stdint.h>

#include "page_store.h"
#include "rzxml.h"

namespace rzxml {

// Slots allocated behind children; 0 without an array.
int32_t ChildCapacity(const RZXMLElement& element);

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
void ReleaseChildArray(RZXMLElement& element, Reclaimer& reclaimer);

// Returns spare room after removals; keeps the array when shrinking fails.
void TrimChildArray(RZXMLElement& element);

// Stores child at index (a slot that exists) as a child of element.
void PlaceChild(RZXMLElement& element, int32_t index, RZXMLElement* child);

// Adds child as element's new last child without looking at where child
// comes from: for an element the library has just made (a parsed or copied
// one), which nothing else owns. False (nothing changed) when memory runs out.
// A builder, when given, supplies small arrays.
bool AppendFreshChild(RZXMLElement& element, RZXMLElement* child, PageBuilder* builder = nullptr);

// The position of child in element's array, or -1. Uses the child's index
// hint first, so walks stay linear.
int32_t FindChildIndex(const RZXMLElement& element, const RZXMLElement* child);

}  // namespace rzxml

#endif
