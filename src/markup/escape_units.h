// The inner loops of writing: measuring and writing escaped text, and
// copying short strings, eight units at a time where the machine allows
// it. Escaped units are rare in real text, so a block of eight without one
// is counted or copied whole. Callers check the room in the output first;
// nothing here looks at the 32-bit position limit.
#ifndef RZXML_MARKUP_ESCAPE_UNITS_H
#define RZXML_MARKUP_ESCAPE_UNITS_H

#include <stdint.h>
#include <string.h>

#include "rzxml.h"

#include "model/simd_paths.h"

namespace rzxml {

// The reference EscapeText writes for unit, or null for a unit that
// stands for itself (*length is then left alone).
[[gnu::always_inline]] inline const WideChar* ReferenceFor(WideChar unit, int32_t* length) {
    switch (unit) {
        case u'&': *length = 5; return u"&amp;";
        case u'<': *length = 4; return u"&lt;";
        case u'>': *length = 4; return u"&gt;";
        case u'"': *length = 6; return u"&quot;";
        case u'\'': *length = 6; return u"&apos;";
        default: return nullptr;
    }
}

// True when one of source[0 .. count) is one of the five; for the few
// units after the last whole block, where one test a unit without a branch
// and then a verbatim copy beats looking each unit up.
[[gnu::always_inline]] inline bool HasEscapedUnit(const WideChar* source, int32_t count) {
    constexpr uint64_t kEscaped = (uint64_t{1} << u'&') | (uint64_t{1} << u'<') | (uint64_t{1} << u'>') |
                                  (uint64_t{1} << u'"') | (uint64_t{1} << u'\'');
    uint64_t found = 0;
    for (int32_t i = 0; i < count; ++i) {
        const WideChar unit = source[i];
        found |= (unit < 64 ? kEscaped >> unit : 0) & 1;
    }
    return found != 0;
}

// Units the reference for unit adds beyond the unit itself.
[[gnu::always_inline]] inline int32_t ReferenceExtra(WideChar unit) {
    int32_t length = 1;
    ReferenceFor(unit, &length);
    return length - 1;
}

// Copies count >= 0 units to out and returns the end. Names are short, so
// the common lengths take a few overlapping loads and stores, not a call.
[[gnu::always_inline]] inline WideChar* PutUnits(WideChar* out, const WideChar* source, int32_t count) {
    if (count <= 8) {
        if (count >= 4) {
            uint64_t head, tail;
            memcpy(&head, source, 8);
            memcpy(&tail, source + count - 4, 8);
            memcpy(out, &head, 8);
            memcpy(out + count - 4, &tail, 8);
        } else if (count >= 2) {
            uint32_t head, tail;
            memcpy(&head, source, 4);
            memcpy(&tail, source + count - 2, 4);
            memcpy(out, &head, 4);
            memcpy(out + count - 2, &tail, 4);
        } else if (count == 1) {
            out[0] = source[0];
        }
        return out + count;
    }
    memcpy(out, source, static_cast<size_t>(count) * sizeof(WideChar));
    return out + count;
}

// The escaped length and text of fewer than eight units (any count works,
// one unit at a time): the case of most names and values, and the units
// after the last whole block.
[[gnu::always_inline]] inline int64_t EscapedLengthOfFew(const WideChar* source, int32_t count) {
    int64_t total = count;
    if (!HasEscapedUnit(source, count)) return total;
    for (int32_t i = 0; i < count; ++i) total += ReferenceExtra(source[i]);
    return total;
}

[[gnu::always_inline]] inline WideChar* PutEscapedFew(WideChar* out, const WideChar* source, int32_t count) {
    if (!HasEscapedUnit(source, count)) return PutUnits(out, source, count);
    for (int32_t i = 0; i < count; ++i) {
        int32_t length = 0;
        const WideChar* reference = ReferenceFor(source[i], &length);
        if (reference == nullptr) {
            *out++ = source[i];
        } else {
            out = PutUnits(out, reference, length);
        }
    }
    return out;
}

// The same for eight units or more, a block at a time.
inline int64_t EscapedLengthOfBlocks(const WideChar* source, int32_t count) {
    int64_t total = 0;
    int32_t i = 0;
#if defined(RZXML_SSE2_PATHS)
    const __m128i amp = _mm_set1_epi16(u'&'), lt = _mm_set1_epi16(u'<'), gt = _mm_set1_epi16(u'>');
    const __m128i quot = _mm_set1_epi16(u'"'), apos = _mm_set1_epi16(u'\'');
    const __m128i four = _mm_set1_epi16(4), three = _mm_set1_epi16(3), five = _mm_set1_epi16(5);
    while (count - i >= 8) {
        // Lanes gain at most 5 a block: 8,192 blocks stay below 2^16.
        const int32_t blocks = (count - i) / 8 < 8192 ? (count - i) / 8 : 8192;
        __m128i extra = _mm_setzero_si128();
        for (int32_t b = 0; b < blocks; ++b, i += 8) {
            const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
            const __m128i e4 = _mm_and_si128(_mm_cmpeq_epi16(u, amp), four);
            const __m128i e3 = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi16(u, lt), _mm_cmpeq_epi16(u, gt)), three);
            const __m128i e5 = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi16(u, quot), _mm_cmpeq_epi16(u, apos)), five);
            extra = _mm_add_epi16(extra, _mm_or_si128(e4, _mm_or_si128(e3, e5)));
        }
        // Unsigned lanes: pair them into 32-bit sums with the high halves masked off.
        const __m128i low = _mm_and_si128(extra, _mm_set1_epi32(0xFFFF));
        const __m128i high = _mm_srli_epi32(extra, 16);
        __m128i sums = _mm_add_epi32(low, high);
        sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(1, 0, 3, 2)));
        sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(2, 3, 0, 1)));
        total += 8 * static_cast<int64_t>(blocks) + static_cast<uint32_t>(_mm_cvtsi128_si32(sums));
    }
#endif
    return total + EscapedLengthOfFew(source + i, count - i);
}

inline WideChar* PutEscapedBlocks(WideChar* out, const WideChar* source, int32_t count) {
    int32_t i = 0;
#if defined(RZXML_SSE2_PATHS)
    const __m128i amp = _mm_set1_epi16(u'&'), lt = _mm_set1_epi16(u'<'), gt = _mm_set1_epi16(u'>');
    const __m128i quot = _mm_set1_epi16(u'"'), apos = _mm_set1_epi16(u'\'');
    while (count - i >= 8) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        // The whole block is stored even when it holds an escaped unit: the
        // block's own escaped text reaches at least eight units on, so the
        // units after the first escaped one are overwritten before the end.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), u);
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(u, amp), _mm_cmpeq_epi16(u, lt)),
            _mm_or_si128(_mm_cmpeq_epi16(u, gt), _mm_or_si128(_mm_cmpeq_epi16(u, quot), _mm_cmpeq_epi16(u, apos))));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask == 0) {
            out += 8;
            i += 8;
            continue;
        }
        const int32_t verbatim = static_cast<int32_t>(__builtin_ctz(mask) / 2);
        int32_t length = 0;
        const WideChar* reference = ReferenceFor(source[i + verbatim], &length);
        out = PutUnits(out + verbatim, reference, length);
        i += verbatim + 1;
    }
#endif
    return PutEscapedFew(out, source + i, count - i);
}

// Units the escaped form of source[0 .. count) takes; count >= 0. Short
// texts stay inline in the walks, where the compiler would otherwise call
// out for every name and value.
[[gnu::always_inline]] inline int64_t EscapedLength(const WideChar* source, int32_t count) {
    return count >= 8 ? EscapedLengthOfBlocks(source, count) : EscapedLengthOfFew(source, count);
}

// Writes the escaped form of source[0 .. count) at out and returns its
// end; count >= 0 and the output has room for all of it.
[[gnu::always_inline]] inline WideChar* PutEscaped(WideChar* out, const WideChar* source, int32_t count) {
    return count >= 8 ? PutEscapedBlocks(out, source, count) : PutEscapedFew(out, source, count);
}

}  // namespace rzxml

#endif
