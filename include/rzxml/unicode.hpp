// rzxml/unicode.hpp: strict UTF-8 to UTF-16, and UTF-16 to the bytes of
// each encoding; needs nothing from the library. The conversions run the
// fast loops of transcode.hpp; the unit-by-unit loops here are their reference.
#ifndef RZXML_UNICODE_HPP
#define RZXML_UNICODE_HPP

#include <cstddef>
#include <string>
#include <string_view>

#include "encoding.hpp"
#include "result.hpp"
#include "transcode.hpp"

namespace rzxml {

namespace detail {
// Walks strict UTF-8, calling push with each UTF-16 unit: refuses overlong
// forms, surrogates, values above U+10FFFF and cut-off sequences. On
// failure returns false and stores the offset of the bad sequence's first
// byte.
template <class Push>
bool WalkUtf8(std::string_view in, std::size_t* errorOffset, Push push) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t size = in.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            push(static_cast<char16_t>(lead));
            ++i;
            continue;
        }
        std::size_t extra;
        char32_t code;
        char32_t least;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, code = lead & 0x1Fu, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, code = lead & 0x0Fu, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, code = lead & 0x07u, least = 0x10000;
        } else {
            *errorOffset = i;
            return false;
        }
        if (size - i <= extra) {
            *errorOffset = i;
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned char b = bytes[i + k];
            if ((b & 0xC0u) != 0x80u) {
                *errorOffset = i;
                return false;
            }
            code = (code << 6) | (b & 0x3Fu);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            *errorOffset = i;
            return false;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            push(static_cast<char16_t>(0xD800 + (code >> 10)));
            push(static_cast<char16_t>(0xDC00 + (code & 0x3FFu)));
        } else {
            push(static_cast<char16_t>(code));
        }
        i += extra + 1;
    }
    return true;
}

// Calls emit with each code point of text. The library never pairs or
// checks surrogates, so an unpaired one (from a reference such as
// &#xD800;) is given as U+FFFD and every encoding of it is well formed.
template <class Emit>
void ForEachCodePoint(std::u16string_view text, Emit emit) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDFFF) {
            if (code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
                ++i;
            } else {
                code = 0xFFFD;
            }
        }
        emit(code);
    }
}

// Line and column after valid UTF-8 bytes: a sequence is one character
// (a surrogate pair in the text), as Locate counts the decoded units.
inline LineColumn LocateUtf8(std::string_view bytes) {
    LineColumn at;
    for (const char byte : bytes) {
        if (byte == '\n') {
            ++at.line;
            at.column = 1;
        } else if ((static_cast<unsigned char>(byte) & 0xC0u) != 0x80u) {
            ++at.column;
        }
    }
    return at;
}

inline void AppendUnitLE(char16_t unit, std::string* out) {
    out->push_back(static_cast<char>(unit & 0xFF));
    out->push_back(static_cast<char>(unit >> 8));
}

inline void AppendUnitBE(char16_t unit, std::string* out) {
    out->push_back(static_cast<char>(unit >> 8));
    out->push_back(static_cast<char>(unit & 0xFF));
}

// The hexadecimal character reference for a unit, "&#xE9;": the form the
// library reads (a small x, at most 7 digits).
inline void AppendReference(char16_t unit, std::string* out) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out->append("&#x");
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const unsigned digit = (unit >> shift) & 0xFu;
        if (digit != 0 || started || shift == 0) {
            out->push_back(kDigits[digit]);
            started = true;
        }
    }
    out->push_back(';');
}

// Appends a unit in a single-byte encoding, a reference where the
// encoding lacks it: each half of a surrogate pair becomes a reference of
// its own, which the library reads back as the same unit, and so does an
// unpaired one (a reference keeps what UTF-8 would have to write as
// U+FFFD).
inline void AppendSingleByte(char16_t unit, Encoding encoding, std::string* out) {
    const int byte = unit >= 0xD800 && unit <= 0xDFFF ? -1 : SingleByteOf(encoding, unit);
    if (byte >= 0) {
        out->push_back(static_cast<char>(byte));
    } else {
        AppendReference(unit, out);
    }
}
}  // namespace detail

// The unit-by-unit loops, kept as the reference that the fast ones in
// transcode.hpp are tested and fuzzed against.
namespace detail {
inline bool Utf8ToUtf16Reference(std::string_view in, std::u16string* out, std::size_t* errorOffset) {
    out->clear();
    out->reserve(in.size());
    std::size_t offset = 0;
    const bool ok = WalkUtf8(in, &offset, [out](char16_t unit) { out->push_back(unit); });
    if (!ok && errorOffset != nullptr) *errorOffset = offset;
    return ok;
}

inline void AppendUtf8Reference(std::u16string_view text, std::string* out) {
    out->reserve(out->size() + text.size());
    ForEachCodePoint(text, [out](char32_t code) {
        if (code < 0x80) {
            out->push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (code >> 6)));
            out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | (code >> 12)));
            out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | (code >> 18)));
            out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    });
}

// Units converted at a time into the output's room, which grows by three
// bytes a unit for each piece.
constexpr std::size_t kUtf8Piece = 8192;
}  // namespace detail

// Strict UTF-8 to UTF-16 (see detail::WalkUtf8 for what is refused). On
// failure returns false and, when asked, stores the byte offset of the
// first byte of the bad sequence.
inline bool Utf8ToUtf16(std::string_view in, std::u16string* out, std::size_t* errorOffset = nullptr) {
    out->resize(in.size());
    const detail::Utf8Conversion converted =
        detail::Utf8ToUtf16Fast(reinterpret_cast<const unsigned char*>(in.data()), in.size(), &(*out)[0]);
    out->resize(converted.units);
    if (!converted.ok && errorOffset != nullptr) *errorOffset = converted.errorOffset;
    return converted.ok;
}

// The same, reporting invalid input as the layer reports failures: status
// BadEncoding, the offset of the bad sequence's first byte and a
// description. The result is empty then.
inline std::u16string Utf8ToUtf16(std::string_view in, Result* error) {
    std::u16string out;
    std::size_t offset = 0;
    if (!Utf8ToUtf16(in, &out, &offset)) {
        out.clear();
        detail::FailAt(error, Status::BadEncoding, detail::kInvalidUtf8Words, offset,
                       detail::LocateUtf8(in.substr(0, offset)));
    } else if (error != nullptr) {
        *error = Result();
    }
    return out;
}

// UTF-8 to UTF-16 for text known to be valid (literals). A bad sequence
// gives an empty result, which is indistinguishable from empty input: for
// text from elsewhere, use the forms above, which report it.
inline std::u16string Utf8ToUtf16(std::string_view in) {
    std::u16string out;
    if (!Utf8ToUtf16(in, &out)) out.clear();
    return out;
}

// Appends text to *out as UTF-8. Surrogate pairs combine; an unpaired
// surrogate is written as U+FFFD.
inline void AppendUtf8(std::u16string_view text, std::string* out) {
    std::size_t at = out->size();
    out->reserve(at + text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t piece = detail::PieceLength(text.data() + i, text.size() - i, detail::kUtf8Piece);
        out->resize(at + 3 * piece);
        at += detail::Utf16ToUtf8Fast(text.data() + i, piece, &(*out)[at]);
        i += piece;
    }
    out->resize(at);
}

// UTF-16 to UTF-8, as AppendUtf8.
inline std::string Utf16ToUtf8(std::u16string_view in) {
    std::string out;
    AppendUtf8(in, &out);
    return out;
}

// Appends text to *out as UTF-16LE bytes, without a byte order mark; an
// unpaired surrogate is written as U+FFFD.
inline void AppendUtf16LE(std::u16string_view text, std::string* out) {
    out->reserve(out->size() + 2 * text.size());
    detail::ForEachCodePoint(text, [out](char32_t code) {
        if (code < 0x10000) {
            detail::AppendUnitLE(static_cast<char16_t>(code), out);
        } else {
            detail::AppendUnitLE(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)), out);
            detail::AppendUnitLE(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)), out);
        }
    });
}

// Appends text to *out as UTF-16BE bytes, as AppendUtf16LE.
inline void AppendUtf16BE(std::u16string_view text, std::string* out) {
    out->reserve(out->size() + 2 * text.size());
    detail::ForEachCodePoint(text, [out](char32_t code) {
        if (code < 0x10000) {
            detail::AppendUnitBE(static_cast<char16_t>(code), out);
        } else {
            detail::AppendUnitBE(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)), out);
            detail::AppendUnitBE(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)), out);
        }
    });
}

// The byte order marks that start a UTF-16 document.
inline constexpr std::string_view kUtf16LEMark("\xFF\xFE", 2);
inline constexpr std::string_view kUtf16BEMark("\xFE\xFF", 2);

// The byte order mark of the encoding ("" for the single-byte ones).
inline std::string_view ByteOrderMark(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8: return "\xEF\xBB\xBF";
        case Encoding::Utf16LE: return kUtf16LEMark;
        case Encoding::Utf16BE: return kUtf16BEMark;
        default: return "";
    }
}

// Appends text to *out in the encoding (no byte order mark). A character
// a single-byte encoding lacks becomes a hexadecimal character reference,
// which stands for it in body text and quoted values; markup with names
// goes through detail::MarkupEncoder, which refuses one in a name.
inline void AppendEncoded(std::u16string_view text, Encoding encoding, std::string* out) {
    switch (encoding) {
        case Encoding::Utf8: AppendUtf8(text, out); return;
        case Encoding::Utf16LE: AppendUtf16LE(text, out); return;
        case Encoding::Utf16BE: AppendUtf16BE(text, out); return;
        default:
            out->reserve(out->size() + text.size());
            for (const char16_t unit : text) detail::AppendSingleByte(unit, encoding, out);
            return;
    }
}

}  // namespace rzxml

#endif  // RZXML_UNICODE_HPP
