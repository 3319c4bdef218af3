// rzxml/decode.hpp: a document's bytes to the UTF-16 text the library
// reads, in the encoding its byte order mark and declaration tell
// (declaration.hpp): UTF-8, UTF-16, US-ASCII, ISO-8859-1, windows-1252.
// Every refusal gives the byte's offset and its line and column, counted
// in the text decoded so far. Bytes that arrive in pieces decode by the
// same steps in stream_decode.hpp.
#ifndef RZXML_DECODE_HPP
#define RZXML_DECODE_HPP

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "api.hpp"
#include "declaration.hpp"
#include "encoding.hpp"
#include "result.hpp"
#include "unicode.hpp"
#include "utf16_decode.hpp"
#include "utf16_units.hpp"

namespace rzxml {

// The most bytes that can decode to maxUnits units: three UTF-8 bytes per
// unit at worst, plus a byte order mark.
constexpr std::size_t MaxBytesFor(std::size_t maxUnits) { return maxUnits * 3 + 3; }

namespace detail {
// The refusal of a text longer than maxUnits units.
inline std::string TooLargeWords(std::size_t maxUnits) {
    return "the document is too large: more than " + std::to_string(maxUnits) +
           " UTF-16 units do not fit 32-bit positions";
}

// The refusal of a file or stream of more bytes than any text can hold,
// told before it is decoded; size says how many ("123", "more than 9").
inline std::string TooManyBytesWords(const std::string& size) {
    return "the document is too large: " + size + " bytes cannot fit 32-bit positions";
}

inline bool FailTooLarge(Result* error, std::size_t maxUnits) {
    return Fail(error, Status::TooLarge, TooLargeWords(maxUnits));
}

// The UTF-8 body of a document, size bytes after skip bytes (a byte order
// mark), to UTF-16 at out, which has room for size units and may hold the
// body in its upper half (see Utf8ToUtf16Fast). Refuses the first invalid
// sequence or NUL, then more than maxUnits units; *units is the length of
// the text, or (when size is at most maxUnits) the units before the
// refused byte.
inline bool DecodeUtf8Body(const unsigned char* body, std::size_t size, std::size_t skip, std::size_t maxUnits,
                           char16_t* out, std::size_t* units, Result* error) {
    constexpr std::size_t npos = std::string_view::npos;
    const std::string_view bytes(reinterpret_cast<const char*>(body), size);
    if (size > maxUnits) {
        // Only here can the text be too long: count it before converting.
        std::size_t count = 0;
        std::size_t offset = 0;
        const bool valid = WalkUtf8(bytes, &offset, [&count](char16_t) { ++count; });
        const std::size_t nul = bytes.find('\0');
        if (nul != npos && (valid || nul < offset)) {
            return FailAt(error, Status::HoldsNul, kNulWords, skip + nul, LocateUtf8(bytes.substr(0, nul)));
        }
        if (!valid) {
            return FailAt(error, Status::BadEncoding, kInvalidUtf8Words, skip + offset,
                          LocateUtf8(bytes.substr(0, offset)));
        }
        if (count > maxUnits) return FailTooLarge(error, maxUnits);
    }
    // Looked for first: converting in place overwrites the bytes.
    const std::size_t nul = bytes.find('\0');
    const Utf8Conversion converted = Utf8ToUtf16Fast(body, size, out);
    const std::u16string_view decoded(out, converted.units);
    if (!converted.ok && (nul == npos || converted.errorOffset < nul)) {
        *units = converted.units;
        return FailAt(error, Status::BadEncoding, kInvalidUtf8Words, skip + converted.errorOffset,
                      Locate(decoded, decoded.size()));
    }
    if (nul != npos) {
        // The first NUL byte is the first NUL unit, and all before it is decoded.
        *units = decoded.find(u'\0');
        return FailAt(error, Status::HoldsNul, kNulWords, skip + nul, Locate(decoded, *units));
    }
    *units = converted.units;
    return true;
}

// A single-byte body, size bytes after skip, to out (room for size units,
// which may hold the body in its upper half: a unit is written only after
// its byte is read). Refuses a NUL, a byte the encoding lacks and more
// than maxUnits units.
inline bool DecodeSingleByteBody(const unsigned char* body, std::size_t size, std::size_t skip, Encoding encoding,
                                 std::size_t maxUnits, char16_t* out, Result* error) {
    if (size > maxUnits) return FailTooLarge(error, maxUnits);
    const char* invalid = InvalidByteWords(encoding);
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char byte = body[i];
        const char16_t unit = SingleByteUnit(encoding, byte);
        if (unit == 0) {
            return FailAt(error, byte == 0 ? Status::HoldsNul : Status::BadEncoding, byte == 0 ? kNulWords : invalid,
                          skip + i, Locate(std::u16string_view(out, i), i));
        }
        out[i] = unit;
    }
    return true;
}

// UTF-8 after skip bytes (a byte order mark).
inline bool DecodeUtf8Document(std::string_view bytes, std::size_t skip, std::size_t maxUnits, std::u16string* text,
                               Result* error) {
    const std::string_view body = bytes.substr(skip);
    std::u16string decoded(body.size(), u'\0');
    std::size_t units = 0;
    if (!DecodeUtf8Body(reinterpret_cast<const unsigned char*>(body.data()), body.size(), skip, maxUnits, &decoded[0],
                        &units, error)) {
        return false;
    }
    decoded.resize(units);
    *text = std::move(decoded);
    return true;
}

// UTF-16 after skip bytes (its byte order mark, or none).
inline bool DecodeUtf16Document(std::string_view bytes, std::size_t skip, bool bigEndian, std::size_t maxUnits,
                                std::u16string* text, Result* error) {
    const std::size_t payload = bytes.size() - skip;
    if (payload / 2 > maxUnits) return FailTooLarge(error, maxUnits);
#ifndef RZXML_REFERENCE_PATHS
    if (payload % 2 == 0) {
        // The units copied whole and checked eight at a time; only a fault
        // takes the decoder below, which places it.
        std::u16string units(payload / 2, u'\0');
        if (!units.empty()) std::memcpy(&units[0], bytes.data() + skip, payload);
        if (bigEndian != MachineIsBigEndian()) SwapUnitBytes(&units[0], units.size());
        std::size_t checked = 0;
        if (CheckUtf16Units(units.data(), &checked, units.size()) && checked == units.size()) {
            *text = std::move(units);
            return true;
        }
    }
#endif
    std::u16string decoded;
    Utf16Decoder decoder(bigEndian, skip);
    if (!decoder.Decode(bytes.substr(skip), true, &decoded, error)) return false;
    *text = std::move(decoded);
    return true;
}

// DecodeDocument, telling the form it found.
inline bool DecodeDocumentAs(std::string_view bytes, std::u16string* text, Result* error, std::size_t maxUnits,
                             DocumentForm* form) {
    if (!SniffEncoding(bytes, form, error)) return false;
    const std::size_t skip = form->skip;
    if (form->encoding == Encoding::Utf8) return DecodeUtf8Document(bytes, skip, maxUnits, text, error);
    if (IsUtf16(form->encoding)) {
        return DecodeUtf16Document(bytes, skip, form->encoding == Encoding::Utf16BE, maxUnits, text, error);
    }
    const std::string_view body = bytes.substr(skip);
    std::u16string decoded(body.size(), u'\0');
    if (!DecodeSingleByteBody(reinterpret_cast<const unsigned char*>(body.data()), body.size(), skip, form->encoding,
                              maxUnits, &decoded[0], error)) {
        return false;
    }
    *text = std::move(decoded);
    return true;
}

// Turns a failure's offset from a unit of text, decoded from bytes of the
// form, into the byte where that unit's encoding begins.
inline void UnitOffsetToBytes(const DocumentForm& form, std::u16string_view text, Result* result) {
    if (result->offset == kNoOffset) return;
    const std::size_t units = result->offset < text.size() ? result->offset : text.size();
    if (IsUtf16(form.encoding)) {
        result->offset = form.skip + 2 * units;
        return;
    }
    if (IsSingleByte(form.encoding)) {
        result->offset = form.skip + units;
        return;
    }
    std::size_t at = form.skip;
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t unit = text[i];
        at += unit < 0x80 ? 1 : unit < 0x800 ? 2 : (unit >= 0xD800 && unit <= 0xDFFF) ? 2 : 3;
    }
    result->offset = at;
}
}  // namespace detail

// Decodes a document's bytes to the UTF-16 text the library reads. The
// encoding is told by a byte order mark (UTF-8, UTF-16LE, UTF-16BE) and by
// the encoding the XML declaration names (UTF-8, UTF-16, US-ASCII,
// ISO-8859-1, windows-1252 and their usual aliases), which must agree
// with the mark; without either the bytes are UTF-8. Refuses UTF-32,
// UTF-16 that neither a mark nor a declaration tells, any other declared
// encoding (by its name), invalid sequences, bytes the encoding lacks and
// NUL characters (with the byte offset, line and column), and texts of more
// than maxUnits units. False, with *error filled when given, on failure.
inline bool DecodeDocument(std::string_view bytes, std::u16string* text, Result* error = nullptr,
                           std::size_t maxUnits = kMaxTextUnits) {
    detail::DocumentForm form;
    return detail::DecodeDocumentAs(bytes, text, error, maxUnits, &form);
}

}  // namespace rzxml

#endif  // RZXML_DECODE_HPP
