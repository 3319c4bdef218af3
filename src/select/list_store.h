// The one way elements enter a result list. AddElement answers a boolean;
// Select and Refine need to tell a refused duplicate from a full memory.
#ifndef RZXML_SELECT_LIST_STORE_H
#define RZXML_SELECT_LIST_STORE_H

#include "rzxml.h"
#include "sort_order.h"

namespace rzxml {

enum class StoreOutcome {
    Stored,
    Refused,   // a null element, or a duplicate that was to be refused
    NoMemory,  // the array could not grow; the list is as it was
};

// Slots added each time the array is full.
constexpr int32_t kListGrowth = 2000;

StoreOutcome StoreElement(RZXMLListElement& list, RZXMLElement* element, const SortKey& key, bool rejectDuplicates);

// Adds kListGrowth slots, keeping the pointers; false, with the list as it
// was, when memory runs out or the capacity would leave 32 bits.
bool GrowList(RZXMLListElement& list);

// One addition after another, as a call makes them: the outcome of the
// most recent one, and whether one ran out of memory (the call then stops).
struct StoreRun {
    bool lastStored = false;
    bool noMemory = false;

    // False when the call is to stop.
    bool Add(RZXMLListElement& list, RZXMLElement* element, const SortKey& key, bool rejectDuplicates) {
        StoreOutcome stored = StoreElement(list, element, key, rejectDuplicates);
        noMemory = stored == StoreOutcome::NoMemory;
        lastStored = stored == StoreOutcome::Stored;
        return !noMemory;
    }
};

}  // namespace rzxml

#endif
