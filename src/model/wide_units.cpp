#include "wide_units.h"

#include "simd_paths.h"

namespace rzxml {

size_t CountUnits(const WideChar* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

namespace {

// Aligned loads never cross into another page of memory, so reading a
// whole line that holds the terminator is safe for the machine, though not
// for a memory checker's idea of where the string's block ends.
size_t CountUnitsByLines(const WideChar* text) {
    const WideChar* p = text;
#if defined(RZXML_SSE2_PATHS)
    while ((reinterpret_cast<uintptr_t>(p) & 15) != 0) {
        if (*p == 0) return static_cast<size_t>(p - text);
        ++p;
    }
    const __m128i zero = _mm_setzero_si128();
    for (;;) {
        const __m128i units = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, zero)));
        if (mask != 0) return static_cast<size_t>(p - text) + __builtin_ctz(mask) / 2;
        p += 8;
    }
#else
    while (*p != 0) ++p;
    return static_cast<size_t>(p - text);
#endif
}

}  // namespace

bool MeasureUnits(const WideChar* text, int32_t* length, bool quick) {
    size_t n = 0;
    if (text != nullptr) {
        if (quick) {
            n = CountUnitsByLines(text);
            if (n > kMaxUnits) return false;
        } else {
            while (text[n] != 0) {
                if (n == kMaxUnits) return false;
                ++n;
            }
        }
    }
    *length = static_cast<int32_t>(n);
    return true;
}

}  // namespace rzxml
