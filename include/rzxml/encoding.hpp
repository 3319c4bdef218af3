// rzxml/encoding.hpp: the encodings a document is read and written in,
// their names as a declaration gives them, and the single-byte ones
// (US-ASCII, ISO-8859-1, windows-1252) byte by byte. Needs nothing from
// the library.
#ifndef RZXML_ENCODING_HPP
#define RZXML_ENCODING_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace rzxml {

// The encodings a document is read and written in.
enum class Encoding { Utf8, Utf16LE, Utf16BE, Ascii, Latin1, Windows1252 };

// The encoding's name, as a declaration gives it (UTF-16 for UTF-16LE:
// the byte order mark tells the order).
inline const char* EncodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8: return "UTF-8";
        case Encoding::Utf16LE: return "UTF-16";
        case Encoding::Utf16BE: return "UTF-16BE";
        case Encoding::Ascii: return "US-ASCII";
        case Encoding::Latin1: return "ISO-8859-1";
        case Encoding::Windows1252: return "windows-1252";
    }
    return "UTF-8";
}

namespace detail {
inline bool SameNameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}
}  // namespace detail

// The encoding a name stands for, compared ignoring ASCII case: UTF-8,
// UTF-16 (UTF-16LE; a declaration's UTF-16, without LE or BE, takes the byte order from
// the document), UTF-16LE, UTF-16BE, US-ASCII and ASCII, ISO-8859-1 and its
// usual aliases, windows-1252 and CP1252. Nothing for any other name.
inline std::optional<Encoding> ParseEncodingName(std::string_view name) {
    struct Alias {
        const char* name;
        Encoding encoding;
    };
    static constexpr Alias kAliases[] = {
        {"UTF-8", Encoding::Utf8},
        {"UTF8", Encoding::Utf8},
        {"UTF-16", Encoding::Utf16LE},
        {"UTF-16LE", Encoding::Utf16LE},
        {"UTF-16BE", Encoding::Utf16BE},
        {"US-ASCII", Encoding::Ascii},
        {"ASCII", Encoding::Ascii},
        {"ISO-8859-1", Encoding::Latin1},
        {"ISO_8859-1", Encoding::Latin1},
        {"ISO8859-1", Encoding::Latin1},
        {"ISO_8859-1:1987", Encoding::Latin1},
        {"LATIN1", Encoding::Latin1},
        {"L1", Encoding::Latin1},
        {"CP819", Encoding::Latin1},
        {"IBM819", Encoding::Latin1},
        {"WINDOWS-1252", Encoding::Windows1252},
        {"CP1252", Encoding::Windows1252},
    };
    for (const Alias& alias : kAliases) {
        if (detail::SameNameIgnoringAsciiCase(name, alias.name)) return alias.encoding;
    }
    return std::nullopt;
}

namespace detail {
inline bool IsSingleByte(Encoding encoding) {
    return encoding == Encoding::Ascii || encoding == Encoding::Latin1 || encoding == Encoding::Windows1252;
}

inline bool IsUtf16(Encoding encoding) { return encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE; }

// windows-1252's characters for the bytes 0x80 to 0x9F; 0 where Windows
// defines none (0x81, 0x8D, 0x8F, 0x90, 0x9D), which are refused as glibc's
// iconv refuses them.
inline constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The unit a byte of a single-byte encoding stands for; 0 for a byte the
// encoding does not define (and for NUL, which the caller refuses first).
inline char16_t SingleByteUnit(Encoding encoding, unsigned char byte) {
    if (byte < 0x80) return byte;
    if (encoding == Encoding::Ascii) return 0;
    if (encoding == Encoding::Windows1252 && byte < 0xA0) return kWindows1252High[byte - 0x80];
    return byte;
}

// The words of the decoders' refusals: the whole document's
// (decode.hpp) and a stream's in pieces (stream_decode.hpp).
inline constexpr char kNulWords[] = "a NUL character";
inline constexpr char kInvalidUtf8Words[] = "invalid UTF-8";
inline constexpr char kLoneHighSurrogateWords[] = "invalid UTF-16: a high surrogate without its low half";
inline constexpr char kLoneLowSurrogateWords[] = "invalid UTF-16: a low surrogate without its high half";
inline constexpr char kTruncatedUtf16Words[] = "truncated UTF-16: the last code unit is cut off";

// The words that refuse a byte a single-byte encoding lacks.
inline const char* InvalidByteWords(Encoding encoding) {
    return encoding == Encoding::Ascii         ? "invalid US-ASCII"
           : encoding == Encoding::Windows1252 ? "invalid windows-1252"
                                               : "invalid ISO-8859-1";
}

// The byte of a single-byte encoding for a code point; -1 when the
// encoding lacks the character.
inline int SingleByteOf(Encoding encoding, char32_t code) {
    if (code < 0x80) return static_cast<int>(code);
    if (encoding == Encoding::Ascii) return -1;
    if (encoding == Encoding::Latin1) return code < 0x100 ? static_cast<int>(code) : -1;
    if (code >= 0xA0 && code < 0x100) return static_cast<int>(code);
    for (int i = 0; i < 32; ++i) {
        if (kWindows1252High[i] != 0 && kWindows1252High[i] == code) return 0x80 + i;
    }
    return -1;
}
}  // namespace detail

}  // namespace rzxml

#endif  // RZXML_ENCODING_HPP
