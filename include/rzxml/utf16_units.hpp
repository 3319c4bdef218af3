// rzxml/utf16_units.hpp: UTF-16 units as a document's bytes give them:
// checked as the one decoder takes them (no NUL, every surrogate in a
// pair), eight at a time where there is SSE2, and turned to the machine's
// byte order.
#ifndef RZXML_UTF16_UNITS_HPP
#define RZXML_UTF16_UNITS_HPP

#include <cstddef>
#include <cstring>

#include "transcode_blocks.hpp"

namespace rzxml {
namespace detail {

inline bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Checks text[*from, end) as the one decoder would take it: no NUL, every
// surrogate in a pair. A high surrogate last of all is left for the units
// after end (*from stops on it); false on a fault.
inline bool CheckUtf16Units(const char16_t* text, std::size_t* from, std::size_t end) {
    std::size_t i = *from;
    while (i < end) {
#ifdef RZXML_HPP_X86_SIMD
        // Eight units at a time while none is a NUL or a surrogate.
        const __m128i zero = _mm_setzero_si128();
        const __m128i surrogateBits = _mm_set1_epi16(static_cast<short>(0xF800));
        const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
        while (i + 8 <= end) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            const __m128i odd = _mm_or_si128(_mm_cmpeq_epi16(units, zero),
                                             _mm_cmpeq_epi16(_mm_and_si128(units, surrogateBits), surrogate));
            if (_mm_movemask_epi8(odd) != 0) break;
            i += 8;
        }
        if (i >= end) break;
#endif
        const char16_t unit = text[i];
        if (unit == 0 || IsLowSurrogate(unit)) return false;
        if (IsHighSurrogate(unit)) {
            if (i + 1 == end) break;
            if (!IsLowSurrogate(text[i + 1])) return false;
            ++i;
        }
        ++i;
    }
    *from = i;
    return true;
}

inline bool MachineIsBigEndian() {
    const char16_t probe = 0x0102;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 0x01;
}

inline void SwapUnitBytes(char16_t* units, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) units[i] = static_cast<char16_t>(units[i] << 8 | units[i] >> 8);
}

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_UTF16_UNITS_HPP
