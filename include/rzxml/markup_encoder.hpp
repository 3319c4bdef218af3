// rzxml/markup_encoder.hpp: markup as the library writes it, to the bytes
// of an encoding, piece by piece. A single-byte encoding takes a character
// it lacks as a character reference in body text and quoted values, but a
// tag's or attribute's name cannot hold one: there the writing fails and
// says which character, and where.
#ifndef RZXML_MARKUP_ENCODER_HPP
#define RZXML_MARKUP_ENCODER_HPP

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "encoding.hpp"
#include "result.hpp"
#include "unicode.hpp"

namespace rzxml {
namespace detail {

class MarkupEncoder {
public:
    explicit MarkupEncoder(Encoding encoding) : encoding_(encoding) {}

    // Appends the next piece of the text to *out. False, with *error filled
    // when given (InvalidArgument, the unit's offset in the whole text and
    // its line and column), at a character the encoding lacks inside a tag,
    // outside a quoted value; what was appended of the piece stays.
    bool Append(std::u16string_view text, std::string* out, Result* error) {
        if (!IsSingleByte(encoding_)) {
            AppendEncoded(text, encoding_, out);
            units_ += text.size();
            return true;
        }
        out->reserve(out->size() + text.size());
        for (const char16_t unit : text) {
            if (!Track(unit, out, error)) return false;
            ++units_;
        }
        return true;
    }

private:
    // The longest start of a tag kept to name the place of a fault.
    static constexpr std::size_t kTagShown = 40;

    bool Track(char16_t unit, std::string* out, Result* error) {
        if (highHalf_) {  // a high surrogate in a name: the character is known with its low half
            const char16_t high = previous_;
            const bool paired = unit >= 0xDC00 && unit <= 0xDFFF;
            return Refuse(paired ? 0x10000 + ((high - 0xD800u) << 10) + (unit - 0xDC00u) : high, units_ - 1, highAt_,
                          error);
        }
        switch (mode_) {
            case Mode::Text:
                if (unit == u'<') {
                    mode_ = Mode::Tag;
                    tag_.clear();
                }
                break;
            case Mode::Tag:
                if (unit == u'>') {
                    mode_ = Mode::Text;
                } else if (unit == u'\'' || unit == u'"') {
                    mode_ = Mode::Value;
                    quote_ = unit;
                } else if (unit >= 0xD800 && unit <= 0xDBFF) {
                    highHalf_ = true;
                    highAt_ = at_;
                    previous_ = unit;
                    return true;
                } else if (unit >= 0x80 && ((unit >= 0xDC00 && unit <= 0xDFFF) || SingleByteOf(encoding_, unit) < 0)) {
                    return Refuse(unit, units_, at_, error);
                }
                break;
            case Mode::Value:
                if (unit == quote_) mode_ = Mode::Tag;
                break;
        }
        if (mode_ != Mode::Text && tag_.size() < kTagShown) tag_.push_back(unit);
        AppendSingleByte(unit, encoding_, out);
        if (unit == u'\n') {
            ++at_.line;
            at_.column = 1;
        } else if (!(unit >= 0xDC00 && unit <= 0xDFFF && previous_ >= 0xD800 && previous_ <= 0xDBFF)) {
            ++at_.column;
        }
        previous_ = unit;
        return true;
    }

    bool Refuse(char32_t code, std::size_t offset, LineColumn at, Result* error) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
        Fail(error, Status::InvalidArgument,
             std::string(name) + " cannot be written in " + EncodingName(encoding_) +
                 ": it stands in a name (after \"" + Utf16ToUtf8(tag_) +
                 "\"), where no character reference can stand for it",
             offset);
        return Place(error, at);
    }

    enum class Mode { Text, Tag, Value };

    Encoding encoding_;
    Mode mode_ = Mode::Text;
    char16_t quote_ = 0;
    char16_t previous_ = 0;
    bool highHalf_ = false;  // previous_ is a high surrogate inside a tag
    LineColumn highAt_;      // its place
    std::size_t units_ = 0;  // units of the text before the next one
    LineColumn at_;          // the place of the next unit
    std::u16string tag_;     // the start of the current tag, from its "<"
};

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_MARKUP_ENCODER_HPP
