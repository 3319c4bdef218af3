/*
 * Turns UTF-16 text into UTF-8 or UTF-16LE bytes appended to a string. Both encodings draw on one
 * decoding loop, so they replace unpaired surrogates alike.
 */
#include "write_output.h"

#include <iterator>

#include <utf8cpp/utf8.h>

namespace rzxml_tool {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Calls emit with each code point; unpaired surrogates become U+FFFD.
template <class Emit>
void ForEachCodePoint(std::u16string_view text, Emit emit) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        // The bounds test comes before the read of the next unit, so a lead surrogate at the end
        // of the text falls through to the replacement.
        if (utf8::internal::is_lead_surrogate(code) && i + 1 < text.size() &&
            utf8::internal::is_trail_surrogate(text[i + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (utf8::internal::is_surrogate(code)) {
            code = kReplacement;
        }
        emit(code);
    }
}

void AppendUnit(char16_t unit, std::string* out) {
    // Low byte first, whatever the host's byte order.
    out->push_back(static_cast<char>(unit & 0xFF));
    out->push_back(static_cast<char>(unit >> 8));
}

}  // namespace

void AppendEncoded(std::u16string_view text, Encoding encoding, std::string* out) {
    if (encoding == Encoding::Utf8) {
        // A lower bound: a unit gives at least one byte, and non-ASCII text grows past it.
        out->reserve(out->size() + text.size());
        auto sink = std::back_inserter(*out);
        ForEachCodePoint(text, [&](char32_t code) { sink = utf8::unchecked::append(code, sink); });
        return;
    }
    // Exact, since a replaced surrogate also takes two bytes.
    out->reserve(out->size() + 2 * text.size());
    ForEachCodePoint(text, [&](char32_t code) {
        if (code < 0x10000) {
            AppendUnit(static_cast<char16_t>(code), out);
        } else {
            AppendUnit(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)), out);
            AppendUnit(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)), out);
        }
    });
}

}  // namespace rzxml_tool
