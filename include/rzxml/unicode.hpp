// rzxml/unicode.hpp: strict UTF-8 to UTF-16, and UTF-16 to UTF-8 or
// UTF-16LE bytes; needs nothing from the library. The conversions run the
// fast loops of transcode.hpp; the plain loops here are their reference.
#ifndef RZXML_UNICODE_HPP
#define RZXML_UNICODE_HPP

#include <cstddef>
#include <string>
#include <string_view>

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

inline void AppendUnitLE(char16_t unit, std::string* out) {
    out->push_back(static_cast<char>(unit & 0xFF));
    out->push_back(static_cast<char>(unit >> 8));
}
}  // namespace detail

// The plain loops, kept as the reference that the fast ones in
// transcode.hpp are tested and fuzzed against.
namespace detail {
inline bool Utf8ToUtf16Plain(std::string_view in, std::u16string* out, std::size_t* errorOffset) {
    out->clear();
    out->reserve(in.size());
    std::size_t offset = 0;
    const bool ok = WalkUtf8(in, &offset, [out](char16_t unit) { out->push_back(unit); });
    if (!ok && errorOffset != nullptr) *errorOffset = offset;
    return ok;
}

inline void AppendUtf8Plain(std::u16string_view text, std::string* out) {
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
        detail::FailAt(error, Status::BadEncoding, "invalid UTF-8", offset);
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

// The encodings a document is written in.
enum class Encoding { Utf8, Utf16LE };

// The byte order mark that starts a UTF-16LE document.
inline constexpr std::string_view kUtf16LEMark("\xFF\xFE", 2);

// Appends text to *out in the encoding (no byte order mark).
inline void AppendEncoded(std::u16string_view text, Encoding encoding, std::string* out) {
    if (encoding == Encoding::Utf8) {
        AppendUtf8(text, out);
    } else {
        AppendUtf16LE(text, out);
    }
}

}  // namespace rzxml

#endif  // RZXML_UNICODE_HPP
