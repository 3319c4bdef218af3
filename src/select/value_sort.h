// Sorting a call's valued entries by value, equal values in arrival order,
// in time linear in their number for all but values that agree in their
// first eight units.
#ifndef RZXML_SELECT_VALUE_SORT_H
#define RZXML_SELECT_VALUE_SORT_H

#include <stdint.h>

#include "match_buffer.h"

namespace rzxml {

// An entry's packed value and its index among the call's entries.
struct ValueKey {
    uint64_t head;
    uint64_t tail;
    int32_t index;
};

// Ordinal order of the values of two keys (-1, 0 or 1); values holds the
// entries' values, by index.
int CompareValues(const ValueKey& a, const ValueKey& b, const SortValueHead* values);

// Sorts keys[0 .. n), made in index order, by value and then by index.
// spare has room for n keys. Returns whichever of the two holds the result.
ValueKey* SortByValue(ValueKey* keys, ValueKey* spare, int32_t n, const SortValueHead* values);

}  // namespace rzxml

#endif
