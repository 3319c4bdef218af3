// Finding the next unit of interest in a stretch of text, eight units at a
// time where the machine allows it. Runs of body text and attribute values
// are long and the units that end them are rare, so this is where reading
// spends its time.
#ifndef RZXML_MARKUP_UNIT_SEARCH_H
#define RZXML_MARKUP_UNIT_SEARCH_H

#include <stdint.h>

#include "rzxml.h"

#include "model/simd_paths.h"

namespace rzxml {

// The reference search, unit by unit: what the fast search is held
// to (tests/markup/unit_search_test.cpp and the scan fuzz target compare
// the two), and the fast search's way through a stretch shorter than a
// line.
inline int32_t FindEitherUnitReference(const WideChar* text, int32_t from, int32_t end, WideChar first,
                                       WideChar second) {
    int32_t p = from;
    while (p < end && text[p] != first && text[p] != second) ++p;
    return p;
}

// The first position in [from, end) holding first or second; end when
// there is none. Reads nothing at or past end.
inline int32_t FindEitherUnit(const WideChar* text, int32_t from, int32_t end, WideChar first, WideChar second) {
    int32_t p = from;
#if defined(RZXML_SSE2_PATHS)
    const __m128i wantFirst = _mm_set1_epi16(static_cast<short>(first));
    const __m128i wantSecond = _mm_set1_epi16(static_cast<short>(second));
    while (end - p >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi16(units, wantFirst), _mm_cmpeq_epi16(units, wantSecond));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0) return p + static_cast<int32_t>(__builtin_ctz(mask) / 2);
        p += 8;
    }
#endif
    return FindEitherUnitReference(text, p, end, first, second);
}

}  // namespace rzxml

#endif
