// rzxml/transcode_blocks.hpp: the SIMD block steps of transcode.hpp's
// loops, each taking a block of bytes or units at a time where it can and
// handing over to the loops' one-sequence steps where it cannot.
//
// UTF-8 to UTF-16: SSE2 widens 16 bytes of ASCII at a time (AVX2, when asked
// for, 32). UTF-16 to UTF-8: SSE2 narrows 16 units of ASCII at a time (AVX2
// 32); SSSE3 encodes 8 units at a time, of one and two bytes, or of one to
// three bytes. Everything else, invalid input and the last few units or
// bytes go one at a time, through the loops.
#ifndef RZXML_TRANSCODE_BLOCKS_HPP
#define RZXML_TRANSCODE_BLOCKS_HPP

#include <cstddef>
#include <cstdint>

// A host, or the build option of the same name, defines RZXML_PORTABLE to
// keep only the one-sequence loops, as on other processors.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(RZXML_PORTABLE)
#include <immintrin.h>
#define RZXML_HPP_X86_SIMD 1
#endif

namespace rzxml {
namespace detail {

#ifdef RZXML_HPP_X86_SIMD
// Widens 16-byte blocks from in[*i] to out[*u] while they are ASCII, and of
// the first block that is not, its leading ASCII bytes: each block is
// widened and stored whole, and only its ASCII prefix counts, so what lies
// behind the prefix is written over later. Stops with fewer than 16 bytes
// left or on a byte that is not ASCII. (Stores reach 16 units past *u: see
// Utf8ToUtf16Fast for the room that needs.)
inline void WidenAsciiSse2(const unsigned char* in, std::size_t size, char16_t* out, std::size_t* i, std::size_t* u) {
    const __m128i zero = _mm_setzero_si128();
    while (*i + 16 <= size) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + *i));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + *u), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + *u + 8), _mm_unpackhi_epi8(bytes, zero));
        if (high == 0) {
            *i += 16;
            *u += 16;
            continue;
        }
        const unsigned ascii = static_cast<unsigned>(__builtin_ctz(high));
        *i += ascii;
        *u += ascii;
        return;
    }
}

__attribute__((target("avx2"))) inline void WidenAsciiAvx2(const unsigned char* in, std::size_t size, char16_t* out,
                                                           std::size_t* i, std::size_t* u) {
    while (*i + 32 <= size) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + *i));
        if (_mm256_movemask_epi8(bytes) != 0) break;
        const __m128i low = _mm256_castsi256_si128(bytes);
        const __m128i high = _mm256_extracti128_si256(bytes, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + *u), _mm256_cvtepu8_epi16(low));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + *u + 16), _mm256_cvtepu8_epi16(high));
        *i += 32;
        *u += 32;
    }
    WidenAsciiSse2(in, size, out, i, u);
}
#endif

#ifdef RZXML_HPP_X86_SIMD
// Narrows 16-unit blocks from text[*i] to out[*o] while they are ASCII,
// and of the first block that is not, its leading ASCII units (the block is
// stored whole; what lies behind its prefix is written over later). Stops
// with fewer than 16 units left or on a unit that is not ASCII.
inline void NarrowAsciiSse2(const char16_t* text, std::size_t size, char* out, std::size_t* i, std::size_t* o) {
    const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    while (*i + 16 <= size) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + *i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + *i + 8));
        // packus reads units as signed, so the units are tested themselves:
        // a byte of 0xFF for each unit below 0x80.
        const __m128i asciiLow = _mm_cmpeq_epi16(_mm_and_si128(low, notAscii), zero);
        const __m128i asciiHigh = _mm_cmpeq_epi16(_mm_and_si128(high, notAscii), zero);
        const unsigned ascii = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(asciiLow, asciiHigh)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + *o), _mm_packus_epi16(low, high));
        if (ascii == 0xFFFF) {
            *i += 16;
            *o += 16;
            continue;
        }
        const unsigned prefix = static_cast<unsigned>(__builtin_ctz(~ascii));
        *i += prefix;
        *o += prefix;
        return;
    }
}

__attribute__((target("avx2"))) inline void NarrowAsciiAvx2(const char16_t* text, std::size_t size, char* out,
                                                            std::size_t* i, std::size_t* o) {
    const __m256i notAscii = _mm256_set1_epi16(static_cast<short>(0xFF80));
    while (*i + 32 <= size) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + *i));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + *i + 16));
        if (!_mm256_testz_si256(_mm256_or_si256(low, high), notAscii)) break;
        // packus works within each 128-bit lane; the permute puts the four
        // quarters back in order.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + *o), bytes);
        *i += 32;
        *o += 32;
    }
    NarrowAsciiSse2(text, size, out, i, o);
}

// For each set of ASCII units among 8 (bit k: unit k is ASCII), the shuffle
// that keeps, of the 8 units' byte pairs (the first byte, then the second),
// the first byte of each and the second of each that is not ASCII, and how
// many bytes that keeps.
struct TwoByteShuffles {
    unsigned char keep[256][16];
    unsigned char length[256];
};

constexpr TwoByteShuffles MakeTwoByteShuffles() {
    TwoByteShuffles table{};
    for (unsigned ascii = 0; ascii < 256; ++ascii) {
        unsigned n = 0;
        for (unsigned k = 0; k < 8; ++k) {
            table.keep[ascii][n++] = static_cast<unsigned char>(2 * k);
            if ((ascii >> k & 1u) == 0) table.keep[ascii][n++] = static_cast<unsigned char>(2 * k + 1);
        }
        table.length[ascii] = static_cast<unsigned char>(n);
        while (n < 16) table.keep[ascii][n++] = 0x80;  // a zero byte, stored and written over later
    }
    return table;
}

inline constexpr TwoByteShuffles kTwoByteShuffles = MakeTwoByteShuffles();

// Encodes 8-unit blocks from text[*i] to out[*o] while each unit is below
// U+0800 (one or two bytes, never a surrogate), and of the first block that
// is not, the units before the first from U+0800 up; stops there or with
// fewer than 8 units left. Each block's store is 16 bytes, of which it
// keeps 8 to 16 (the bytes of a unit's pair are in the order it keeps).
__attribute__((target("ssse3"))) inline void EncodeTwoByteSsse3(const char16_t* text, std::size_t size, char* out,
                                                                std::size_t* i, std::size_t* o) {
    const __m128i zero = _mm_setzero_si128();
    while (*i + 8 <= size) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + *i));
        const __m128i below800 =
            _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xF800))), zero);
        const unsigned small = static_cast<unsigned>(_mm_movemask_epi8(below800));
        const __m128i isAscii = _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
        // Two bytes in each unit's place: 110xxxxx first, 10xxxxxx second.
        const __m128i lead =
            _mm_or_si128(_mm_and_si128(_mm_srli_epi16(units, 6), _mm_set1_epi16(0x1F)), _mm_set1_epi16(0xC0));
        const __m128i trail = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(units, _mm_set1_epi16(0x3F)), 8),
                                           _mm_set1_epi16(static_cast<short>(0x8000)));
        const __m128i pairs =
            _mm_or_si128(_mm_and_si128(isAscii, units), _mm_andnot_si128(isAscii, _mm_or_si128(lead, trail)));
        const unsigned ascii = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(isAscii, zero)));
        const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTwoByteShuffles.keep[ascii]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + *o), _mm_shuffle_epi8(pairs, keep));
        if (small != 0xFFFF) {
            const unsigned before = static_cast<unsigned>(__builtin_ctz(~small)) / 2;  // units below U+0800
            *i += before;
            // The pairs kept for those units alone: as if the rest were ASCII.
            *o += kTwoByteShuffles.length[(ascii | (0xFFu << before)) & 0xFFu] - 8 + before;
            return;
        }
        *i += 8;
        *o += kTwoByteShuffles.length[ascii];
    }
}
#endif

#ifdef RZXML_HPP_X86_SIMD
// For each set of classes of 4 units held in 32-bit lanes (bit k: unit k is
// ASCII; bit 4 + k: unit k is below U+0800), the shuffle that keeps of each
// lane its UTF-8 bytes (1, 2 or 3, from the lane's low byte up), and how
// many bytes that keeps.
struct ThreeByteShuffles {
    unsigned char keep[256][16];
    unsigned char length[256];
};

constexpr ThreeByteShuffles MakeThreeByteShuffles() {
    ThreeByteShuffles table{};
    for (unsigned classes = 0; classes < 256; ++classes) {
        unsigned n = 0;
        for (unsigned k = 0; k < 4; ++k) {
            const unsigned bytes = (classes >> k & 1u) != 0 ? 1 : (classes >> (4 + k) & 1u) != 0 ? 2 : 3;
            for (unsigned b = 0; b < bytes; ++b) table.keep[classes][n++] = static_cast<unsigned char>(4 * k + b);
        }
        table.length[classes] = static_cast<unsigned char>(n);
        while (n < 16) table.keep[classes][n++] = 0x80;  // a zero byte, stored and written over later
    }
    return table;
}

inline constexpr ThreeByteShuffles kThreeByteShuffles = MakeThreeByteShuffles();

// Encodes 4 units below U+10000, none a surrogate, held in the 32-bit lanes
// of units: each lane is made into its 1, 2 or 3 bytes, which a shuffle
// packs. Stores 16 bytes at out and answers the 4 to 12 it keeps.
__attribute__((target("ssse3"))) inline std::size_t EncodeFourUnitsSsse3(__m128i units, char* out) {
    const __m128i low6 = _mm_set1_epi32(0x3F);
    const __m128i ascii = _mm_cmplt_epi32(units, _mm_set1_epi32(0x80));
    const __m128i small = _mm_cmplt_epi32(units, _mm_set1_epi32(0x800));
    // 110xxxxx 10xxxxxx, from the low byte up.
    const __m128i two = _mm_or_si128(
        _mm_or_si128(_mm_srli_epi32(units, 6), _mm_slli_epi32(_mm_and_si128(units, low6), 8)), _mm_set1_epi32(0x80C0));
    // 1110xxxx 10xxxxxx 10xxxxxx.
    const __m128i three = _mm_or_si128(
        _mm_or_si128(_mm_srli_epi32(units, 12), _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(units, 6), low6), 8)),
        _mm_or_si128(_mm_slli_epi32(_mm_and_si128(units, low6), 16), _mm_set1_epi32(0x8080E0)));
    const __m128i wide = _mm_or_si128(_mm_and_si128(small, two), _mm_andnot_si128(small, three));
    const __m128i lanes = _mm_or_si128(_mm_and_si128(ascii, units), _mm_andnot_si128(ascii, wide));
    const unsigned classes = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(ascii))) |
                             static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(small))) << 4;
    const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kThreeByteShuffles.keep[classes]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(lanes, keep));
    return kThreeByteShuffles.length[classes];
}

// Encodes the 8 units from text[*i] to out[*o] when none is a surrogate
// (characters of one, two and three bytes: CJK, symbols, and whatever
// stands between them), else the first 4 when those are not; else leaves
// *i alone. Needs 12 units left: the stores, 16 bytes for each 4 units,
// reach 4 bytes past the 3 bytes a unit that the output's room holds.
__attribute__((target("ssse3"))) inline void EncodeThreeByteSsse3(const char16_t* text, std::size_t size, char* out,
                                                                  std::size_t* i, std::size_t* o) {
    if (*i + 12 > size) return;
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + *i));
    const __m128i surrogate = _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xF800))),
                                              _mm_set1_epi16(static_cast<short>(0xD800)));
    const unsigned surrogates = static_cast<unsigned>(_mm_movemask_epi8(surrogate));
    if ((surrogates & 0xFFu) != 0) return;
    const __m128i zero = _mm_setzero_si128();
    *o += EncodeFourUnitsSsse3(_mm_unpacklo_epi16(units, zero), out + *o);
    *i += 4;
    if (surrogates != 0) return;
    *o += EncodeFourUnitsSsse3(_mm_unpackhi_epi16(units, zero), out + *o);
    *i += 4;
}
#endif

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_TRANSCODE_BLOCKS_HPP
