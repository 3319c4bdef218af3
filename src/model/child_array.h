// The element's child array. Hosts see children[0 .. childCount - 1] and a
// null array when there are none; behind that the array keeps spare slots
// and grows geometrically, so appending n children costs O(n) in all.
#ifndef RZXML_MODEL_CHILD_ARRAY_H
#define RZXML_MODEL_CHILD_ARRAY_H

#include <stdint.h>

#include "rzxml.h"

namespace rzxml {

// Makes room for at least slots children; false (nothing changed) when
// memory runs out or slots cannot be counted in 32 bits.
bool ReserveChildSlots(RZXMLElement& element, int64_t slots);

// Makes room for exactly slots children, with nothing spare: for a copy,
// which knows its final count. False (nothing changed) when memory runs out.
bool ReserveExactChildSlots(RZXMLElement& element, int32_t slots);

// Frees the array: children null, childCount 0. The children themselves
// must already be gone or owned elsewhere.
void ReleaseChildArray(RZXMLElement& element);

// Returns spare room after removals; keeps the array when shrinking fails.
void TrimChildArray(RZXMLElement& element);

// Stores child at index (a slot that exists) as a child of element.
void PlaceChild(RZXMLElement& element, int32_t index, RZXMLElement* child);

// Adds child as element's new last child without looking at where child
// comes from: for an element the library has just made (a parsed or copied
// one), which nothing else owns. False (nothing changed) when memory runs out.
bool AppendFreshChild(RZXMLElement& element, RZXMLElement* child);

// The position of child in element's array, or -1. Uses the child's index
// hint first, so walks stay linear.
int32_t FindChildIndex(const RZXMLElement& element, const RZXMLElement* child);

}  // namespace rzxml

#endif
