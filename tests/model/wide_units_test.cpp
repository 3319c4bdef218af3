// The UTF-16 string routines: counting, measuring against the longest
// storable string, prefixes and counted search.
#include <gtest/gtest.h>

#include "model/wide_units.h"

namespace {

TEST(WideUnits, CountUnits) {
    EXPECT_EQ(rzxml::CountUnits(u""), 0u);
    EXPECT_EQ(rzxml::CountUnits(u"abc"), 3u);
    // The literal holds four units before its terminator, but the count ends at the embedded zero
    // unit, so only a and b are counted.
    EXPECT_EQ(rzxml::CountUnits(u"ab\0c"), 2u);
}

TEST(WideUnits, MeasureUnits) {
    // The start value of -1 can't be mistaken for a length, so the null case shows that the
    // routine writes 0 itself.
    int32_t length = -1;
    EXPECT_TRUE(rzxml::MeasureUnits(nullptr, &length));
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(rzxml::MeasureUnits(u"", &length));
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(rzxml::MeasureUnits(u"abc", &length));
    EXPECT_EQ(length, 3);
}

TEST(WideUnits, StartsWith) {
    EXPECT_TRUE(rzxml::StartsWith(u"attrib.x", u"attrib."));
    EXPECT_TRUE(rzxml::StartsWith(u"attrib.", u"attrib."));
    EXPECT_TRUE(rzxml::StartsWith(u"x", u""));
    EXPECT_TRUE(rzxml::StartsWith(u"", u""));
    // The text ends one unit before the prefix does, so its terminator has to count as a mismatch
    // with the final dot.
    EXPECT_FALSE(rzxml::StartsWith(u"attrib", u"attrib."));
    EXPECT_FALSE(rzxml::StartsWith(u"Attrib.x", u"attrib."));
    EXPECT_FALSE(rzxml::StartsWith(u"", u"a"));
}

TEST(WideUnits, FindUnits) {
    const WideChar* text = u"aababc";
    struct Case {
        const WideChar* needle;
        size_t length;
        const WideChar* found;
    };
    // Searching aababc for abc matches ab at offset 1, fails on the next a, and must still go on
    // to find the match at offset 3.
    const Case cases[] = {
        {u"abc", 3, text + 3}, {u"aab", 3, text},     {u"abcd", 4, nullptr},
        {u"c", 1, text + 5},   {u"abX", 2, text + 1},  // only the counted units take part
        {u"bcz", 3, nullptr},                          // the text ends during the comparison
        {u"z", 1, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(rzxml::FindUnits(text, c.needle, c.length), c.found);
    EXPECT_EQ(rzxml::FindUnits(u"", u"a", 1), nullptr);
}

}  // namespace
