// Sort keys: an attribute name, optionally followed by " DESC", and the
// ordered placement of a new element in a result list.
#ifndef RZXML_SELECT_SORT_ORDER_H
#define RZXML_SELECT_SORT_ORDER_H

#include <stddef.h>
#include <stdint.h>

#include "rzxml.h"

namespace rzxml {

enum class SortOrder : int32_t {
    None = 0,        // null or empty key
    Ascending = 1,   // any other key not ending in " DESC", and every key of at most 5 units
    Descending = 2,  // a key of more than 5 units whose last five are " DESC"
};

// A key read once: its order and the sort attribute as counted units inside
// the key (the " DESC" suffix is not part of it), so no copy is needed.
struct SortKey {
    SortOrder order = SortOrder::None;
    const WideChar* attribute = nullptr;
    size_t attributeLength = 0;
};

SortKey ReadSortKey(const WideChar* sortKey);

// The value of the element's first attribute named exactly as the key's
// sort attribute: what GetAttributeValueByName gives for that name. Null
// without a tag, without such an attribute, or when its value is missing.
const WideChar* SortValue(const RZXMLElement* element, const SortKey& key);

// Places element in list (which has a free slot) at the position that the
// order and the element's value give, moving later pointers up. A None
// order, or an element without a value, goes to the end. Items that have
// no value compare as belonging after every value in the list's order, so
// they stay behind the ordered items; nothing is dereferenced for them.
void InsertSorted(RZXMLListElement& list, RZXMLElement* element, const SortKey& key);

}  // namespace rzxml

#endif
