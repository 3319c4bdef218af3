// The two string orders of the model: ordinal (unit by unit as unsigned
// numbers, the end counting as 0) and ASCII-case-insensitive.
#ifndef RZXML_MODEL_COMPARE_H
#define RZXML_MODEL_COMPARE_H

#include "rzxml.h"

namespace rzxml {

// -1, 0 or 1. Both strings must be non-null.
inline int CompareOrdinal(const WideChar* a, const WideChar* b) {
    for (;; ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (*a == 0) return 0;
    }
}

// True when both are non-null and equal unit by unit.
inline bool SameName(const WideChar* a, const WideChar* b) {
    return a != nullptr && b != nullptr && CompareOrdinal(a, b) == 0;
}

inline WideChar FoldAsciiCase(WideChar unit) {
    return (unit >= u'A' && unit <= u'Z') ? static_cast<WideChar>(unit + (u'a' - u'A')) : unit;
}

// The difference of the first folded units that differ; 0 when equal.
inline int CompareIgnoringAsciiCase(const WideChar* a, const WideChar* b) {
    for (;; ++a, ++b) {
        int x = FoldAsciiCase(*a);
        int y = FoldAsciiCase(*b);
        if (x != y) return x - y;
        if (x == 0) return 0;
    }
}

}  // namespace rzxml

#endif
