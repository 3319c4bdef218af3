// Placing all of a call's matches at once, with exactly the list that one
// AddElement per match, in arrival order, would leave: the same items in
// the same order, the same capacity grown in the same steps, the same
// outcome of the last addition. It takes O(n log n) instead of a binary
// search and a move of half the list per match, and a hash set of the
// pointers instead of a scan of the list per candidate for the duplicate
// test.
#ifndef RZXML_SELECT_BATCH_PLACE_H
#define RZXML_SELECT_BATCH_PLACE_H

#include <stddef.h>
#include <stdint.h>

#include "match_buffer.h"
#include "rzxml.h"
#include "sort_order.h"

namespace rzxml {

enum class BatchEnd {
    Placed,     // every match went through its addition
    NoMemory,   // the array could not grow at some match; the list is what
                // the additions before that match left, and the call stops
    NotPlaced,  // nothing was changed: no memory for the scratch, or items
                // already held are not in this key's order; add one by one
};

struct BatchResult {
    BatchEnd end = BatchEnd::NotPlaced;
    bool lastStored = false;  // the outcome of the last addition made
};

// entries holds the list's own items (held of them, list.count == held)
// followed by the call's matches, none null, in the order they arrive;
// with an ordered key, values holds their sort values (as MatchBuffer
// reads them with this key).
BatchResult PlaceBatch(RZXMLListElement& list, RZXMLElement* const* entries, const SortValueHead* values, size_t total,
                       int32_t held, const SortKey& key, bool rejectDuplicates);

// Where the ordered insertion puts a new value in a list of count items
// that is in order, given how many items rank below the value (below) and
// how many at or below it (upTo): the probes of the end checks and the
// binary search each follow from those two counts. It is the same rule as
// FindPosition and SearchPosition (sort_order.cpp), which compare the value
// with the items themselves; it stays a function of its own because here
// there are no items to compare with, only the counts, and its probes are
// selections rather than branches (batch_place_test.cpp holds it to the
// list's own insertion on random lists).
inline int32_t ReplayPosition(int32_t count, int32_t below, int32_t upTo) {
    if (count == 0) return 0;
    if (upTo == count) return count;  // the last item is not above the value
    if (below == 0) return 0;         // the first item is not below it
    int32_t lo = 0;
    int32_t hi = count;
    for (;;) {
        int32_t mid = lo + (hi - lo) / 2;
        bool itemBelow = mid < below;
        bool itemEqual = !itemBelow && mid < upTo;
        if (lo == mid) return itemBelow || itemEqual ? mid + 1 : mid;
        if (itemEqual) return mid + 1;
        // Written as selections, not branches: the probes go either way.
        lo = itemBelow ? mid : lo;
        hi = itemBelow ? hi : mid;
    }
}

}  // namespace rzxml

#endif
