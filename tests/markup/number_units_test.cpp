// Numbers in UTF-16 text: base-16 conversion and decimal digits.
#include <gtest/gtest.h>

#include <string>

#include "markup/number_units.h"
#include "support/wide.h"

using rzxml_test::Narrow;

namespace {

// Zero is also the answer when no digit can be read, so "g" and "0" can't be told apart by the
// value. A minus sign negates modulo 2^32: "-41" gives 2^32 - 0x41 = 0xFFFFFFBF. A value too big
// stays at 0xFFFFFFFF, even with a minus sign.
TEST(NumberUnits, ConvertBase16) {
    struct Case {
        std::u16string text;
        uint32_t value;
    } cases[] = {
        {u"41", 0x41},
        {u"aBcD", 0xABCD},
        {u"", 0},
        {u"g", 0},
        {u" \t\n\v\f\r41", 0x41},
        {u"\u00A041", 0},  // no other white space
        {u"+41", 0x41},
        {u"-1", 0xFFFFFFFFu},
        {u"-41", 0xFFFFFFBFu},
        {u"0x1f", 0x1F},
        {u"0X1F", 0x1F},
        {u"0x", 0},
        {u"0xg", 0},
        {u"-0x10", 0xFFFFFFF0u},
        {u"--1", 0},
        {u"+ 1", 0},
        {u"12 34", 0x12},
        {u"FFFFFFFF", 0xFFFFFFFFu},
        {u"100000000", 0xFFFFFFFFu},  // too big for 32 bits
        {u"-100000000", 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rzxml::ConvertBase16(c.text.c_str(), static_cast<int32_t>(c.text.size())), c.value) << Narrow(c.text);
    }
    // The count bounds the conversion; so does an earlier terminator.
    EXPECT_EQ(rzxml::ConvertBase16(u"1234", 2), 0x12u);
    // The count cuts inside or just after the "0x" prefix; reading on to the digits would give
    // 0x12.
    EXPECT_EQ(rzxml::ConvertBase16(u"0x12", 1), 0u);
    EXPECT_EQ(rzxml::ConvertBase16(u"0x12", 2), 0u);
    // The literal is split because "\034" would be read as one octal escape.
    EXPECT_EQ(rzxml::ConvertBase16(u"12\0"
                                   u"34",
                                   5),
              0x12u);
}

TEST(NumberUnits, FormatDecimal) {
    struct Case {
        uint64_t value;
        std::u16string digits;
    } cases[] = {
        {0, u"0"}, {7, u"7"}, {10, u"10"}, {1000000, u"1000000"}, {18446744073709551615ull, u"18446744073709551615"},
    };
    for (const auto& c : cases) {
        // The largest 64-bit value takes 20 digits, so 24 units hold every case.
        WideChar buffer[24];
        int32_t n = rzxml::FormatDecimal(c.value, buffer);
        // Only the returned count delimits the digits; no terminator is relied on.
        EXPECT_EQ(std::u16string(buffer, static_cast<size_t>(n)), c.digits);
    }
}

}  // namespace
