// rzxml/utf16_decode.hpp: UTF-16 bytes, in either order, to units, with
// the checks a document's text must pass: no NUL, every surrogate paired,
// no unit cut off at the end. The bytes may come in pieces of any size
// (a unit or a pair may be cut between them); the whole document's decoder
// (decode.hpp) gives them as one. Needs nothing from the library.
#ifndef RZXML_UTF16_DECODE_HPP
#define RZXML_UTF16_DECODE_HPP

#include <cstddef>
#include <string>
#include <string_view>

#include "encoding.hpp"
#include "result.hpp"

namespace rzxml {
namespace detail {

class Utf16Decoder {
public:
    // offset: the document's byte offset of the first byte to come (after
    // a byte order mark).
    Utf16Decoder(bool bigEndian, std::size_t offset) : bigEndian_(bigEndian), offset_(offset) {}

    // Appends the units of the next bytes to *text (last: no more come).
    // False, with *error filled and *text holding the units before the
    // fault, on a NUL, an unpaired surrogate or, at the end, a unit cut
    // off; the place is counted in all of *text.
    bool Decode(std::string_view bytes, bool last, std::u16string* text, Result* error) {
        const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::size_t size = bytes.size();
        const std::size_t old = text->size();
        // Every unit, and a high half held from before, at most.
        text->resize(old + (size + 1) / 2 + 1);
        char16_t* const begin = &(*text)[0];
        char16_t* out = begin + old;
        const auto fail = [&](Status status, const char* what, std::size_t at) {
            text->resize(static_cast<std::size_t>(out - begin));
            return FailAt(error, status, what, at, Locate(*text, text->size()));
        };
        std::size_t i = 0;
        if (hasOddByte_ && size != 0) {
            if (!Take(UnitOf(oddByte_, in[0]), offset_ - 1, &out, fail)) return false;
            hasOddByte_ = false;
            i = 1;
        }
        for (; i + 1 < size; i += 2) {
            if (!Take(UnitOf(in[i], in[i + 1]), offset_ + i, &out, fail)) return false;
        }
        if (i < size) {
            hasOddByte_ = true;
            oddByte_ = in[i];
        }
        offset_ += size;
        if (last && hasOddByte_) return fail(Status::BadEncoding, kTruncatedUtf16Words, offset_ - 1);
        if (last && high_ != 0) return fail(Status::BadEncoding, kLoneHighSurrogateWords, highOffset_);
        text->resize(static_cast<std::size_t>(out - begin));
        return true;
    }

private:
    char16_t UnitOf(unsigned char first, unsigned char second) const {
        return static_cast<char16_t>(bigEndian_ ? first << 8 | second : second << 8 | first);
    }

    // One unit at byte offset at: written, held as a high half, or refused.
    template <class Fail>
    bool Take(char16_t unit, std::size_t at, char16_t** out, const Fail& fail) {
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high_ != 0) {
            if (!low) return fail(Status::BadEncoding, kLoneHighSurrogateWords, highOffset_);
            *(*out)++ = high_;
            *(*out)++ = unit;
            high_ = 0;
            return true;
        }
        if (unit == 0) return fail(Status::HoldsNul, kNulWords, at);
        if (low) return fail(Status::BadEncoding, kLoneLowSurrogateWords, at);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            high_ = unit;
            highOffset_ = at;
            return true;
        }
        *(*out)++ = unit;
        return true;
    }

    bool bigEndian_;
    std::size_t offset_;  // of the next byte to come
    bool hasOddByte_ = false;
    unsigned char oddByte_ = 0;  // the first byte of a unit cut between pieces
    char16_t high_ = 0;          // a high surrogate waiting for its low half
    std::size_t highOffset_ = 0;
};

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_UTF16_DECODE_HPP
