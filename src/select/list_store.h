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

StoreOutcome StoreElement(RZXMLListElement& list, RZXMLElement* element, const SortKey& key,
                          bool rejectDuplicates);

}  // namespace rzxml

#endif
