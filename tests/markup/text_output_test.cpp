// Direct tests of the output cursor's clamped slow paths (text_output.h):
// escaped text and the verbatim copy.
#include <gtest/gtest.h>

#include <string>

#include "markup/text_output.h"
#include "support/wide.h"

using rzxml_test::Narrow;

namespace {

// Checks escaping and plain copying into a caller's buffer through a position that the callee
// advances. The escape table goes through one helper, which measures with a null output, then
// writes at offset 2 among '#' guards, so a wrong length or a stray write shows. The
// negative-count and copy tests use small arrays directly.
int32_t Escape(const std::u16string& source, std::u16string* written) {
    // The longest replacements, &quot; and &apos;, take six units, so size * 6 holds even a source
    // of quotes only; the extra 4 leave two guards in front and at least two behind.
    std::u16string buffer(source.size() * 6 + 4, u'#');
    int32_t position = 2;
    int32_t measured = rzxml::EscapeText(source.data(), static_cast<int32_t>(source.size()), nullptr, nullptr);
    int32_t result = rzxml::EscapeText(source.data(), static_cast<int32_t>(source.size()), &buffer[0], &position);
    EXPECT_EQ(measured, result);
    EXPECT_EQ(position - 2, result);
    EXPECT_EQ(buffer.substr(0, 2), u"##");
    EXPECT_EQ(buffer[static_cast<size_t>(position)], u'#') << "wrote past its length";
    *written = buffer.substr(2, static_cast<size_t>(position - 2));
    return result;
}

TEST(EscapeText, ReplacesTheFiveUnitsOnly) {
    struct Case {
        std::u16string source, expected;
    } cases[] = {
        {u"<a href='x'>", u"&lt;a href=&apos;x&apos;&gt;"},
        {u"fish & chips", u"fish &amp; chips"},
        {u"\"", u"&quot;"},
        {u"", u""},
        {std::u16string(u"a\0b\u00E9\u0001&#x41;", 10), std::u16string(u"a\0b\u00E9\u0001&amp;#x41;", 14)},
    };
    for (const Case& c : cases) {
        std::u16string written;
        // The source with an embedded zero has 10 units and must give 14: only its & grows, from
        // one unit to five.
        EXPECT_EQ(Escape(c.source, &written), static_cast<int32_t>(c.expected.size()));
        EXPECT_EQ(written, c.expected) << Narrow(c.source);
    }
}

TEST(EscapeText, NegativeCountWritesAndMeasuresNothing) {
    WideChar buffer[2] = {u'#', u'#'};
    int32_t position = 0;
    EXPECT_EQ(rzxml::EscapeText(u"&", -3, nullptr, nullptr), 0);
    EXPECT_EQ(rzxml::EscapeText(u"&", -3, buffer, &position), 0);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(buffer[0], u'#');
}

TEST(AppendUnits, CopiesAndAdvances) {
    WideChar buffer[6] = {u'#', u'#', u'#', u'#', u'#', u'#'};
    int32_t position = 1;
    rzxml::AppendUnits(buffer, &position, u"abc", 3);
    EXPECT_EQ(position, 4);
    // A stray z from either call would show at buffer[4].
    rzxml::AppendUnits(buffer, &position, u"z", 0);
    rzxml::AppendUnits(buffer, &position, u"z", -2);
    EXPECT_EQ(position, 4);
    EXPECT_EQ(std::u16string(buffer, 6), u"#abc##");
}

}  // namespace
