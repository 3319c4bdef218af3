// A least-significant-digit radix sort over the sixteen bytes of the packed
// units, which keeps arrival order among equal keys; a byte that is the
// same in every key (the high bytes of ASCII text, the padding of short
// values) costs no pass. Keys whose packed units agree and whose values go
// on past them are then put in order by the rest of their values.
#include "value_sort.h"

#include <string.h>

#include <algorithm>

#include "model/compare.h"

namespace rzxml {

namespace {

// Below this many keys a comparison sort is quicker than the passes.
constexpr int32_t kRadixThreshold = 512;
constexpr int kDigits = 16;

uint32_t Digit(const ValueKey& k, int digit) {
    uint64_t word = digit < 8 ? k.tail : k.head;
    return static_cast<uint32_t>(word >> (8 * (digit % 8))) & 0xFF;
}

bool Before(const ValueKey& a, const ValueKey& b, const SortValueHead* values) {
    int c = CompareValues(a, b, values);
    return c != 0 ? c < 0 : a.index < b.index;
}

bool SamePackedUnits(const ValueKey& a, const ValueKey& b) { return a.head == b.head && a.tail == b.tail; }

ValueKey* RadixSort(ValueKey* keys, ValueKey* spare, int32_t n) {
    uint32_t counts[kDigits][256];
    memset(counts, 0, sizeof counts);
    for (int32_t i = 0; i < n; ++i) {
        for (int d = 0; d < kDigits; ++d) ++counts[d][Digit(keys[i], d)];
    }
    ValueKey* from = keys;
    ValueKey* to = spare;
    for (int d = 0; d < kDigits; ++d) {
        uint32_t* count = counts[d];
        if (count[Digit(from[0], d)] == static_cast<uint32_t>(n)) continue;  // one value in every key
        uint32_t start = 0;
        for (int b = 0; b < 256; ++b) {
            uint32_t c = count[b];
            count[b] = start;
            start += c;
        }
        for (int32_t i = 0; i < n; ++i) to[count[Digit(from[i], d)]++] = from[i];
        std::swap(from, to);
    }
    return from;
}

}  // namespace

int CompareValues(const ValueKey& a, const ValueKey& b, const SortValueHead* values) {
    if (a.head != b.head) return a.head < b.head ? -1 : 1;
    if (a.tail != b.tail) return a.tail < b.tail ? -1 : 1;
    if ((a.tail & 0xFFFF) == 0) return 0;  // both end within the packed units
    return CompareOrdinal(values[a.index].value + kPackedUnits, values[b.index].value + kPackedUnits);
}

ValueKey* SortByValue(ValueKey* keys, ValueKey* spare, int32_t n, const SortValueHead* values) {
    auto before = [values](const ValueKey& a, const ValueKey& b) { return Before(a, b, values); };
    if (n < kRadixThreshold) {
        std::sort(keys, keys + n, before);
        return keys;
    }
    ValueKey* sorted = RadixSort(keys, spare, n);
    for (int32_t i = 0; i < n;) {
        int32_t end = i + 1;
        while (end < n && SamePackedUnits(sorted[end], sorted[i])) ++end;
        if (end - i > 1 && (sorted[i].tail & 0xFFFF) != 0) std::sort(sorted + i, sorted + end, before);
        i = end;
    }
    return sorted;
}

}  // namespace rzxml
