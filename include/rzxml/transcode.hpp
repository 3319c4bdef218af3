// rzxml/transcode.hpp: the fast UTF-8 <-> UTF-16 loops behind unicode.hpp.
//
// Runs of ASCII, which markup is mostly made of, go through in blocks: SSE2
// (every x86-64 processor has it) widens 16 bytes or narrows 16 units at a
// time (AVX2 loops, 32 at a time, run only when asked for and when the
// processor reports AVX2 at run time; see SimdLevel). With SSSE3, where the
// processor has it, UTF-16 text of one- to three-byte characters (Latin,
// Greek, CJK, symbols) is encoded in blocks of 8 units (transcode_blocks.hpp
// holds the block steps). Anything
// else goes one sequence at a time, with the same rules and the same error
// offsets as the reference loops in unicode.hpp (detail::WalkUtf8 and
// detail::ForEachCodePoint), which stay as the reference the tests and the
// transcode fuzzer compare these with. Other processors take the one-sequence
// path throughout.
//
// Header-only and dependency-free, so a host gains no link dependency.
#ifndef RZXML_TRANSCODE_HPP
#define RZXML_TRANSCODE_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "transcode_blocks.hpp"

namespace rzxml {
namespace detail {

// The block loops a conversion may use. Best is SSSE3 on x86-64 where the
// processor has it, else SSE2 (which every x86-64 processor has): measured on
// generated catalogs and prose (25 MB, and 1 MB in cache), the AVX2 loops
// were no faster (up to 20% slower on the catalog, even on the prose): the
// work is bound by memory and by the hand-over at each block that is not
// all ASCII.
// They stay, behind the processor's own report, for the tests and the
// fuzzer to compare, and for processors where they pay.
// Ssse3 adds, to UTF-8 output only, blocks of 8 units of characters of one
// to three bytes encoded at once with byte shuffles; UTF-8 input reads it
// as Sse2. It is what Best stands for where the processor has it: on prose
// with a character beyond ASCII every dozen bytes or so it encodes about
// twice as fast as Sse2.
enum class SimdLevel { Portable, Sse2, Avx2, Best, Ssse3 };

#ifdef RZXML_HPP_X86_SIMD
// The processor runs AVX2 or SSSE3 (read from the processor's own report
// each time: the layer keeps no state).
inline bool HasAvx2() { return __builtin_cpu_supports("avx2"); }
inline bool HasSsse3() { return __builtin_cpu_supports("ssse3"); }
#endif

// The level Best stands for, and no more than the processor offers.
inline SimdLevel UsableLevel(SimdLevel wanted) {
#ifdef RZXML_HPP_X86_SIMD
    if (wanted == SimdLevel::Avx2) return HasAvx2() ? SimdLevel::Avx2 : SimdLevel::Sse2;
    if (wanted == SimdLevel::Ssse3 || wanted == SimdLevel::Best) {
        return HasSsse3() ? SimdLevel::Ssse3 : SimdLevel::Sse2;
    }
    return wanted;
#else
    (void)wanted;
    return SimdLevel::Portable;
#endif
}

// What a UTF-8 to UTF-16 conversion gives: ok with the units written, or the
// offset of the first byte of the first invalid sequence.
struct Utf8Conversion {
    bool ok = true;
    std::size_t units = 0;
    std::size_t errorOffset = 0;
};

// Decodes the one sequence, not ASCII, that starts at in[i] (in[i] >= 0x80)
// and ends before in[size]; writes one or two units at out and answers the
// bytes it took, or 0 for an invalid sequence.
inline std::size_t DecodeUtf8Sequence(const unsigned char* in, std::size_t i, std::size_t size, char16_t* out,
                                      std::size_t* units) {
    const unsigned lead = in[i];
    const std::size_t left = size - i;
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (left < 2 || (in[i + 1] & 0xC0u) != 0x80u) return 0;
        out[0] = static_cast<char16_t>(((lead & 0x1Fu) << 6) | (in[i + 1] & 0x3Fu));
        *units = 1;
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || (in[i + 1] & 0xC0u) != 0x80u || (in[i + 2] & 0xC0u) != 0x80u) return 0;
        const unsigned code = ((lead & 0x0Fu) << 12) | ((in[i + 1] & 0x3Fu) << 6) | (in[i + 2] & 0x3Fu);
        if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)) return 0;
        out[0] = static_cast<char16_t>(code);
        *units = 1;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || (in[i + 1] & 0xC0u) != 0x80u || (in[i + 2] & 0xC0u) != 0x80u || (in[i + 3] & 0xC0u) != 0x80u) {
            return 0;
        }
        const std::uint32_t code =
            ((lead & 0x07u) << 18) | ((in[i + 1] & 0x3Fu) << 12) | ((in[i + 2] & 0x3Fu) << 6) | (in[i + 3] & 0x3Fu);
        if (code < 0x10000 || code > 0x10FFFF) return 0;
        out[0] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
        out[1] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FFu));
        *units = 2;
        return 4;
    }
    return 0;
}

#if defined(RZXML_REFERENCE_PATHS)
// The reference build decodes with unicode.hpp's reference loop, which every
// caller of the conversion includes (rzxml/unicode.hpp defines it).
template <class Push>
bool WalkUtf8(std::string_view in, std::size_t* errorOffset, Push push);
#endif

// Strict UTF-8 in[0 .. size) to UTF-16 at out, which has room for size
// units. The output may overlap the input in one way: the input lying in
// the output's own room, at least size + 16 bytes after its start,
// (const unsigned char*)out + size + 16 <= in, so that a file read there is
// decoded where it lies. Every step reads its bytes before it writes, and
// its stores, which reach 16 units (32 bytes) past the units it keeps, stay
// behind the bytes still to be read.
inline Utf8Conversion Utf8ToUtf16Fast(const unsigned char* in, std::size_t size, char16_t* out,
                                      SimdLevel level = SimdLevel::Best) {
    Utf8Conversion result;
#if defined(RZXML_REFERENCE_PATHS)
    (void)level;
    result.ok = WalkUtf8(std::string_view(reinterpret_cast<const char*>(in), size), &result.errorOffset,
                         [out, &result](char16_t unit) { out[result.units++] = unit; });
    return result;
#else
    std::size_t i = 0;
    std::size_t u = 0;
    level = UsableLevel(level);
    while (i < size) {
#ifdef RZXML_HPP_X86_SIMD
        if (level == SimdLevel::Avx2) {
            WidenAsciiAvx2(in, size, out, &i, &u);
        } else if (level == SimdLevel::Sse2 || level == SimdLevel::Ssse3) {
            WidenAsciiSse2(in, size, out, &i, &u);
        }
        if (i >= size) break;
#endif
        // One sequence that is not ASCII (or, in the last 15 bytes, one
        // byte of ASCII), then back to the blocks.
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            out[u++] = lead;
            ++i;
            continue;
        }
        std::size_t units = 0;
        const std::size_t taken = DecodeUtf8Sequence(in, i, size, out + u, &units);
        if (taken == 0) {
            result.ok = false;
            result.errorOffset = i;
            result.units = u;
            return result;
        }
        i += taken;
        u += units;
    }
    result.units = u;
    return result;
#endif
}

// Encodes the code point at text[*i] as UTF-8 at out (room for 4 bytes) and
// moves *i past it; answers the bytes written. An unpaired surrogate is
// written as U+FFFD, as detail::ForEachCodePoint gives it.
inline std::size_t EncodeUtf8CodePoint(const char16_t* text, std::size_t size, std::size_t* i, char* out) {
    std::uint32_t code = text[*i];
    ++*i;
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code >= 0xD800 && code <= 0xDFFF) {
        if (code <= 0xDBFF && *i < size && text[*i] >= 0xDC00 && text[*i] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[*i] - 0xDC00u);
            ++*i;
            out[0] = static_cast<char>(0xF0 | (code >> 18));
            out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out[3] = static_cast<char>(0x80 | (code & 0x3F));
            return 4;
        }
        code = 0xFFFD;
    }
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
}

#ifdef RZXML_HPP_X86_SIMD
// Utf16ToUtf8Fast's loop at level Ssse3, compiled for it whole so that the
// block steps and the one-code-point step inline together.
__attribute__((target("ssse3"))) inline std::size_t Utf16ToUtf8Ssse3(const char16_t* text, std::size_t size,
                                                                     char* out) {
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < size) {
        EncodeTwoByteSsse3(text, size, out, &i, &o);
        if (i >= size) break;
        // A character from U+0800 up: the block of up to three bytes a
        // character, else (a surrogate, the last 11 units) one code point.
        const std::size_t before = i;
        EncodeThreeByteSsse3(text, size, out, &i, &o);
        if (i == before) o += EncodeUtf8CodePoint(text, size, &i, out + o);
    }
    return o;
}
#endif

// UTF-16 text[0 .. size) to UTF-8 at out, which has room for 3 * size
// bytes (a block's store reaches 16 bytes past what it keeps, and stays in
// that room); answers the bytes written. Surrogate pairs combine; an unpaired
// surrogate is written as U+FFFD. A high surrogate that ends the text is
// unpaired: a caller that cuts a text into pieces keeps pairs together.
inline std::size_t Utf16ToUtf8Fast(const char16_t* text, std::size_t size, char* out,
                                   SimdLevel level = SimdLevel::Best) {
    std::size_t i = 0;
    std::size_t o = 0;
    level = UsableLevel(level);
    while (i < size) {
#ifdef RZXML_HPP_X86_SIMD
        if (level == SimdLevel::Avx2) {
            NarrowAsciiAvx2(text, size, out, &i, &o);
        } else if (level == SimdLevel::Sse2) {
            NarrowAsciiSse2(text, size, out, &i, &o);
        } else if (level == SimdLevel::Ssse3) {
            return Utf16ToUtf8Ssse3(text, size, out);
        }
        if (i >= size) break;
#endif
        // One code point that is not ASCII (or, in the last 15 units, one
        // of ASCII), then back to the blocks.
        o += EncodeUtf8CodePoint(text, size, &i, out + o);
    }
    return o;
}

// The index of the first NUL unit of text[0 .. size), size when there is
// none: the reference for FindNulUnit.
inline std::size_t FindNulUnitReference(const char16_t* text, std::size_t size) {
    std::size_t i = 0;
    while (i < size && text[i] != 0) ++i;
    return i;
}

// The same, 16 units at a time with SSE2 (the standard library's search
// for a char16_t looks at one unit at a time).
inline std::size_t FindNulUnit(const char16_t* text, std::size_t size) {
    std::size_t i = 0;
#if defined(RZXML_HPP_X86_SIMD) && !defined(RZXML_REFERENCE_PATHS)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
        const __m128i nul = _mm_packs_epi16(_mm_cmpeq_epi16(low, zero), _mm_cmpeq_epi16(high, zero));
        const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(nul));
        if (found != 0) return i + static_cast<unsigned>(__builtin_ctz(found));
    }
#endif
    return i + FindNulUnitReference(text + i, size - i);
}

// Units of text to take as one piece of at most limit units (limit > 1), so
// that a surrogate pair is never cut in two.
inline std::size_t PieceLength(const char16_t* text, std::size_t size, std::size_t limit) {
    std::size_t length = size <= limit ? size : limit;
    if (length < size && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
    return length;
}

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_TRANSCODE_HPP
