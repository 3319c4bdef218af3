// Direct tests of the scanning and decoding routines (text_scan.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markup/text_scan.h"
#include "support/decode_reference.h"
#include "support/wide.h"

using rzxml_test::Narrow;

namespace {

struct DecodeCase {
    std::u16string text;      // starts with the "&"
    std::u16string expected;  // the output
    // Zero means that no reference was recognised; otherwise this is the index of the ";", as in 4
    // for "&amp;".
    int32_t position;         // where the position is left
};

// A recognised reference leaves the position on its ";", not past it. Anything else yields a plain
// "&" and leaves the position where it was, so the units after it remain to be read as ordinary
// text. A reference may also yield an empty output and still move the position, as "&#x0;" does.
TEST(DecodeEntity, TableOfReferences) {
    const DecodeCase cases[] = {
        {u"&amp;", u"&", 4},
        {u"&lt;", u"<", 3},
        {u"&gt;", u">", 3},
        {u"&quot;", u"\"", 5},
        {u"&apos;", u"'", 5},
        {u"&AMP;", u"&", 0},
        {u"&Lt;", u"&", 0},
        {u"&#x41;", u"A", 5},
        {u"&#x20AC;", u"\u20AC", 7},
        {u"&#x0000041;", u"A", 10},  // nine units between "&" and ";"
        {u"&#x00000041;", u"&", 0},  // ten units: not a reference
        {u"&#x0;", u"", 4},
        {u"&#x;", u"", 3},
        {u"&#x1F600;", u"\uF600", 8},  // low 16 bits, no surrogate pair
        {u"&#xFFFFFFF;", u"\uFFFF", 10},
        {u"&#x 41;", u"A", 6},  // the conversion skips leading white space
        {u"&#x+41;", u"A", 6},
        {u"&#x-1;", u"\uFFFF", 5},  // negated modulo 2^32
        {u"&#x0x41;", u"A", 7},     // optional 0x prefix
        {u"&#x0x;", u"", 5},
        {u"&#x4g1;", u"\u0004", 6},  // digits up to the first non-digit
        {u"&#65;", u"&", 0},
        {u"&#X41;", u"&", 0},
        {u"&;", u"&", 0},
        {u"&", u"&", 0},
        {u"&amp", u"&", 0},     // the terminator comes before any ";"
        {u"&am\0p;", u"&", 0},  // never past the terminator
        {u"&nbsp;", u"&", 0},
        {u"&#x<;", u"", 4},  // a ";" past a "<" still ends the name
    };
    for (const DecodeCase& c : cases) {
        std::u16string text = c.text;
        int32_t position = 0;
        // The filler is not a terminator, so a decoder that forgot to write one would not pass by
        // luck on a zeroed buffer.
        WideChar output[rzxml::kDecodedRoom] = {u'?', u'?'};
        rzxml::DecodeEntity(text.c_str(), &position, output);
        EXPECT_EQ(std::u16string(output), c.expected) << Narrow(c.text);
        EXPECT_EQ(position, c.position) << Narrow(c.text);
    }
}

// Every short text after an "&" from units that make or nearly make the
// references, decoded both ways: the same output and position.
TEST(DecodeEntity, AgreesWithTheReference) {
    std::vector<std::u16string> tails;
    const auto spell = [&tails](const std::u16string& alphabet, int32_t most, const std::u16string& lead) {
        std::vector<std::u16string> level{lead};
        for (int32_t n = 0; n <= most; ++n) {
            std::vector<std::u16string> longer;
            for (const std::u16string& t : level) {
                tails.push_back(t);
                if (n == most) continue;
                for (char16_t unit : alphabet) longer.push_back(t + unit);
            }
            level.swap(longer);
        }
    };
    spell(std::u16string(u"amposlgtqu#x;0\0A", 16), 4, u"");
    spell(u"apostqu;", 5, u"");
    spell(std::u16string(u"1;\0g x", 6), 5, u"#x");
    spell(std::u16string(u"09afAF;\0x+ G", 13), 4, u"#x");
    spell(std::u16string(u"1;\0", 3), 9, u"#x");  // around the longest name
    for (const std::u16string& tail : tails) {
        const std::u16string text = u"&" + tail;
        int32_t position = 0, referencePosition = 0;
        WideChar output[rzxml::kDecodedRoom] = {u'?', u'?'};
        WideChar reference[rzxml::kDecodedRoom] = {u'?', u'?'};
        rzxml::DecodeEntity(text.c_str(), &position, output);
        rzxml_test::DecodeEntityReference(text.c_str(), &referencePosition, reference);
        ASSERT_EQ(std::u16string(output), std::u16string(reference)) << Narrow(text);
        ASSERT_EQ(position, referencePosition) << Narrow(text);
    }
}

TEST(DecodeEntity, WorksFromAPositionInsideText) {
    const WideChar* text = u"ab&lt;cd";
    // The reference covers units 2 to 5, so the position must end at 5, counted from the start of
    // the text and not from the "&".
    int32_t position = 2;
    WideChar output[rzxml::kDecodedRoom];
    rzxml::DecodeEntity(text, &position, output);
    EXPECT_EQ(std::u16string(output), u"<");
    EXPECT_EQ(position, 5);
}

// The result is true when a delimiter stops the scan, with the position left on it, and false when
// the end is reached first. A delimiter right at the start is still true, with an empty name,
// while an empty range is false.
TEST(ScanName, StopsAtDelimitersOrTheEnd) {
    struct Case {
        const WideChar* text;
        // The end is exclusive: "abc=" needs 4 for its "=" to be seen.
        int32_t start, end;
        bool result;
        int32_t position;
    } cases[] = {
        {u"abc=", 0, 4, true, 3},    {u"abc", 0, 3, false, 3},
        {u"abcdef", 0, 3, false, 3},  // the end, not the terminator, bounds it
        {u" x", 0, 2, true, 0},      {u"/x", 0, 2, true, 0},
        {u"a;b", 0, 3, true, 1},     {u"a'b", 0, 3, true, 1},
        {u"a\"b", 0, 3, true, 1},    {u"a>b", 0, 3, true, 1},
        {u"a\rb", 0, 3, true, 1},    {u"a\u00A0b<c", 0, 5, false, 5},  // neither a no-break space nor "<" delimits
        {u"abc", 3, 3, false, 3},    {u"abc", 1, 1, false, 1},
    };
    for (const auto& c : cases) {
        int32_t position = c.start;
        EXPECT_EQ(rzxml::ScanName(c.text, &position, c.end), c.result) << Narrow(c.text);
        EXPECT_EQ(position, c.position) << Narrow(c.text);
    }
}

// Space, tab, carriage return and line feed are passed; a form feed, a vertical tab or a no-break
// space stops the skip.
TEST(SkipWhiteSpace, PassesTheFourUnitsOnly) {
    struct Case {
        const WideChar* text;
        int32_t end, position;
    } cases[] = {
        {u" \t\r\nx", 5, 4}, {u"  \u00A0 ", 4, 2}, {u" \f", 2, 1}, {u" \v", 2, 1}, {u"    ", 2, 2},  // stops at the end
        {u"x ", 2, 0},
    };
    for (const auto& c : cases) {
        int32_t position = 0;
        rzxml::SkipWhiteSpace(c.text, &position, c.end);
        EXPECT_EQ(position, c.position) << Narrow(c.text);
    }
}

TEST(TrimTrailingWhiteSpace, DropsOnlyTheEnd) {
    struct Case {
        std::u16string text, expected;
    } cases[] = {
        {u"ab \t\r\n", u"ab"}, {u"   ", u""}, {u" a ", u" a"}, {u"", u""}, {u"a\u00A0", u"a\u00A0"},
    };
    for (const Case& c : cases) {
        // The extra unit is room for the terminator, which lands there when nothing is trimmed.
        std::u16string buffer = c.text + u"#";
        // The call works in place and returns the new length, with a terminator written at that
        // index.
        int32_t n = rzxml::TrimTrailingWhiteSpace(&buffer[0], static_cast<int32_t>(c.text.size()));
        EXPECT_EQ(n, static_cast<int32_t>(c.expected.size()));
        EXPECT_EQ(buffer[static_cast<size_t>(n)], 0);
        EXPECT_EQ(buffer.substr(0, static_cast<size_t>(n)), c.expected);
    }
}

}  // namespace
