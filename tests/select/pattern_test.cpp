#include <gtest/gtest.h>

#include <string>

#include "select/pattern.h"
#include "select_support.h"
#include "support/small_stack.h"
#include "support/failing_allocator.h"
#include "support/wide.h"

using rzxml::ClassifyPattern;
using rzxml::CompareOperator;
using rzxml::MatchPattern;
using rzxml::PatternClass;
using rzxml::TestValue;
using rzxml_test::Narrow;
using rzxml_test::Show;

namespace {

constexpr PatternClass kInvalid = PatternClass::Invalid;
constexpr PatternClass kWildcard = PatternClass::Wildcard;
constexpr PatternClass kEscaped = PatternClass::Escaped;
constexpr PatternClass kLiteral = PatternClass::Literal;
constexpr PatternClass kEscapedWildcard = PatternClass::EscapedWildcard;

}  // namespace

TEST(Pattern, Classification) {
    struct Case {
        const char16_t* pattern;
        PatternClass expected;
        bool wildcard;  // some star is a wildcard: the class says so
    };
    const Case cases[] = {
        {nullptr, kInvalid, false},
        {u"", kLiteral, false},
        {u"abc", kLiteral, false},
        {u"a'b", kInvalid, false},
        {u"'", kInvalid, false},
        {u"a*'", kWildcard, true},
        {u"a*b", kWildcard, true},
        {u"*", kWildcard, true},
        {u"**", kWildcard, true},
        {u"a\\*b", kEscaped, false},
        {u"\\'", kEscaped, false},
        {u"\\", kEscaped, false},
        {u"a\\.b*", kEscapedWildcard, true},
        // The star follows a backslash, though that one is itself escaped.
        {u"\\\\*", kEscaped, false},
        {u"*\\", kEscapedWildcard, true},
        {u"\\**", kEscapedWildcard, true},
        {u"x*\\*", kEscapedWildcard, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyPattern(c.pattern), c.expected) << Show(c.pattern);
        const PatternClass pc = ClassifyPattern(c.pattern);
        EXPECT_EQ(pc == kWildcard || pc == kEscapedWildcard, c.wildcard) << Show(c.pattern);
    }
}

TEST(Pattern, MatchTable) {
    struct Case {
        const char16_t* pattern;
        const char16_t* text;
        PatternClass patternClass;
        bool expected;
    };
    const Case cases[] = {
        // A lone star takes everything.
        {u"*", u"", kWildcard, true},
        {u"*", u"anything", kWildcard, true},
        {u"*", u"x", kLiteral, true},
        {u"*", u"x", kInvalid, true},
        // Nulls.
        {nullptr, u"a", kLiteral, false},
        {u"a", nullptr, kLiteral, false},
        {u"*", nullptr, kWildcard, false},
        // Literal: exact, ordinal.
        {u"abc", u"abc", kLiteral, true},
        {u"abc", u"ABC", kLiteral, false},
        {u"abc", u"ab", kLiteral, false},
        {u"", u"", kLiteral, true},
        {u"", u"a", kLiteral, false},
        // Wildcard.
        {u"ab*", u"ab", kWildcard, true},
        {u"ab*", u"abc", kWildcard, true},
        {u"ab*", u"a", kWildcard, false},
        {u"a*a", u"aa", kWildcard, true},
        {u"a*a", u"a", kWildcard, false},
        {u"a*b*c", u"abc", kWildcard, true},
        {u"a*b*c", u"aXbYc", kWildcard, true},
        {u"a*b*c", u"aXbYcZ", kWildcard, false},
        {u"*ab", u"xab", kWildcard, true},
        {u"*ab", u"abab", kWildcard, false},  // only the first occurrence is tried
        {u"a*ab", u"aab", kWildcard, true},
        {u"a*ab", u"aabab", kWildcard, false},
        {u"a**b", u"ab", kWildcard, false},
        {u"a**b", u"aXb", kWildcard, false},
        {u"*b*", u"abc", kWildcard, true},
        {u"*b*", u"ac", kWildcard, false},
        {u"*x", u"", kWildcard, false},
        {u"a*'", u"ab'", kWildcard, true},
        // Escaped.
        {u"a\\*b", u"a*b", kEscaped, true},
        {u"a\\*b", u"aXb", kEscaped, false},
        {u"a\\\\b", u"a\\b", kEscaped, true},
        {u"it\\'s", u"it's", kEscaped, true},
        {u"ab\\", u"ab", kEscaped, false},
        {u"ab\\", u"ab\\", kEscaped, false},
        {u"\\\\*", u"\\*", kEscaped, true},
        {u"a\\b", u"ab", kEscaped, true},
        {u"a\\b", u"abc", kEscaped, false},
        // Escaped wildcard.
        {u"a\\.b*", u"a.bc", kEscapedWildcard, true},
        {u"a\\.b*", u"a.b", kEscapedWildcard, false},  // the first star needs a unit
        {u"a\\.b*c", u"a.bc", kEscapedWildcard, true},
        {u"a\\.b*c", u"a.bcx", kEscapedWildcard, false},
        {u"a\\.b*c", u"a.bxc", kEscapedWildcard, true},
        {u"a\\.b*aab", u"a.bxaab", kEscapedWildcard, true},
        {u"a\\.b*aab", u"a.baaab", kEscapedWildcard, false},
        {u"x*\\*", u"x\\", kEscapedWildcard, true},
        {u"x*\\*", u"xab\\cd", kEscapedWildcard, true},
        {u"x*\\*", u"xabc", kEscapedWildcard, false},
        {u"x*\\*", u"y\\", kEscapedWildcard, false},
        {u"a\\.b**c", u"a.bXc", kEscapedWildcard, true},
        {u"\\**", u"*x", kEscapedWildcard, true},
        {u"\\**", u"*", kEscapedWildcard, false},
        {u"\\**", u"x", kEscapedWildcard, false},
        // Invalid, and values outside the enumeration.
        {u"a'b", u"a'b", kInvalid, false},
        {u"abc", u"abc", static_cast<PatternClass>(7), false},
    };
    for (const Case& c : cases) {
        if (c.pattern != nullptr && c.patternClass != static_cast<PatternClass>(7) &&
            c.pattern != std::u16string(u"*")) {
            EXPECT_EQ(ClassifyPattern(c.pattern), c.patternClass) << Show(c.pattern);
        }
        EXPECT_EQ(MatchPattern(c.pattern, c.text, c.patternClass), c.expected)
            << Show(c.pattern) << " against " << Show(c.text);
    }
}

// What follows the first wildcard star against the text from where the
// star begins: in a wildcard pattern ("*" REST) and in an escaped wildcard
// pattern ("\\a*" REST against "a" TEXT), where the first star needs a unit.
TEST(Pattern, AfterTheFirstStar) {
    struct Case {
        const char16_t* rest;
        const char16_t* text;
        bool wildcard;
        bool escapedWildcard;
    };
    const Case cases[] = {
        {u"", u"", true, false},        {u"", u"x", true, true},
        {u"*a", u"a", false, true},  // a leading star goes straight to the segments
        {u"a", u"", false, false},      {u"b", u"ab", true, true},
        {u"ab", u"abab", false, false}, {u"a*c", u"abc", true, true},
        {u"aab", u"aaab", true, false},  // after a difference the search resumes past it
    };
    for (const Case& c : cases) {
        const std::u16string wildcard = u"*" + std::u16string(c.rest);
        ASSERT_EQ(ClassifyPattern(wildcard.c_str()), kWildcard) << Show(wildcard.c_str());
        EXPECT_EQ(MatchPattern(wildcard.c_str(), c.text, kWildcard), c.wildcard)
            << Show(wildcard.c_str()) << " " << Show(c.text);
        const std::u16string escaped = u"\\a*" + std::u16string(c.rest);
        const std::u16string text = u"a" + std::u16string(c.text);
        ASSERT_EQ(ClassifyPattern(escaped.c_str()), kEscapedWildcard) << Show(escaped.c_str());
        EXPECT_EQ(MatchPattern(escaped.c_str(), text.c_str(), kEscapedWildcard), c.escapedWildcard)
            << Show(escaped.c_str()) << " " << Show(text.c_str());
    }
    // After the first wildcard star of an escaped wildcard pattern a
    // backslash is an ordinary unit.
    EXPECT_TRUE(MatchPattern(u"\\a*\\", u"ax\\", kEscapedWildcard));
}

// An escaped pattern orders the text against its unescaped form for every
// operator but "=" (which matches): -1, 0 or 1 as the text sorts before,
// equal to or after it, and 2 when an operand is missing.
TEST(Pattern, OrderAgainstAnEscapedPattern) {
    struct Case {
        const char16_t* pattern;
        const char16_t* text;
        int32_t order;
    };
    const Case cases[] = {
        {u"b\\*", u"b*", 0}, {u"b\\*", u"a", -1}, {u"b\\*", u"c", 1},    {u"ab\\", u"ab", 0},
        {nullptr, u"a", 2},  {u"a", nullptr, 2},  {u"a\\\\", u"a\\", 0}, {u"ab", u"a", -1},
        {u"a", u"ab", 1},    {u"\\b", u"b", 0},   {u"", u"", 0},         {u"\\", u"", 0},
    };
    // Operators >, <, >=, <=, <> in that order, for the orders -1, 0, 1, 2.
    const CompareOperator ordering[] = {CompareOperator::Greater, CompareOperator::Less,
                                        CompareOperator::GreaterOrEqual, CompareOperator::LessOrEqual,
                                        CompareOperator::NotEqual};
    const char* const passes[] = {"01011", "00110", "10101", "00111"};
    for (const Case& c : cases) {
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(TestValue(c.pattern, c.text, ordering[k], kEscaped), passes[c.order + 1][k] == '1')
                << Show(c.pattern) << " " << Show(c.text) << " operator " << static_cast<int>(ordering[k]);
        }
    }
}

TEST(Pattern, TestValueTable) {
    // Expected result for the operators =, >, <, >=, <=, <> in that order.
    struct Case {
        const char16_t* pattern;
        const char16_t* text;
        const char* expected;  // six characters, 1 pass, 0 fail
    };
    const Case cases[] = {
        {u"5", u"6", "010101"},       {u"5", u"10", "001011"},  // strings, not numbers
        {u"5", u"5", "100110"},       {u"5", nullptr, "000000"},      {nullptr, u"5", "000000"},
        {u"ab*", u"abc", "100000"},                                    // a wildcard pattern only tests equality
        {u"ab*", u"xab", "000000"},   {u"a\\.b*", u"a.bc", "000000"},  // escaped wildcard: never
        {u"ab\\", u"ab", "000110"},    // unescaping refuses, comparing ignores the backslash
        {u"b\\*", nullptr, "000111"},  // missing operand: 2
        {u"b\\*", u"c", "010101"},    {u"b\\*", u"b*", "100110"},     {u"a'b", u"a'b", "000000"},  // invalid
    };
    for (const Case& c : cases) {
        PatternClass pc = c.pattern == nullptr ? kLiteral : ClassifyPattern(c.pattern);
        for (int op = 0; op < 6; ++op) {
            EXPECT_EQ(TestValue(c.pattern, c.text, static_cast<CompareOperator>(op), pc), c.expected[op] == '1')
                << Show(c.pattern) << " op " << op << " " << Show(c.text);
        }
        EXPECT_FALSE(TestValue(c.pattern, c.text, CompareOperator::Invalid, pc));
        EXPECT_FALSE(TestValue(c.pattern, c.text, static_cast<CompareOperator>(-3), pc));
        EXPECT_FALSE(TestValue(c.pattern, c.text, static_cast<CompareOperator>(99), pc));
    }
    // The escaped pattern with a null text under the class the caller gives.
    EXPECT_FALSE(TestValue(u"ab", u"ab", CompareOperator::Equal, static_cast<PatternClass>(9)));
}

// Patterns of any length follow the same rules; nothing is copied into a
// fixed scratch area.
TEST(Pattern, LongPatterns) {
    const size_t n = 10000;
    std::u16string text(n, u'q');
    text[n / 2] = u'*';
    text[n - 1] = u'\'';
    std::u16string escaped;
    for (char16_t c : text) {
        if (c == u'*' || c == u'\'') escaped += u'\\';
        escaped += c;
    }
    ASSERT_EQ(ClassifyPattern(escaped.c_str()), kEscaped);
    EXPECT_TRUE(MatchPattern(escaped.c_str(), text.c_str(), kEscaped));
    std::u16string other = text;
    other[n - 2] = u'r';
    EXPECT_FALSE(MatchPattern(escaped.c_str(), other.c_str(), kEscaped));
    EXPECT_FALSE(TestValue(escaped.c_str(), text.c_str(), CompareOperator::NotEqual, kEscaped));
    EXPECT_TRUE(TestValue(escaped.c_str(), other.c_str(), CompareOperator::Greater, kEscaped));

    // A segment of n units between two stars, and one at the end.
    std::u16string segment(n, u's');
    std::u16string wildcard = u"a*" + segment + u"*";
    std::u16string haystack = u"a" + std::u16string(3 * n, u'x') + segment + u"yz";
    EXPECT_TRUE(MatchPattern(wildcard.c_str(), haystack.c_str(), kWildcard));
    haystack[haystack.size() - 3] = u'x';  // break the segment's last unit
    EXPECT_FALSE(MatchPattern(wildcard.c_str(), haystack.c_str(), kWildcard));
    std::u16string tail = u"*" + segment;
    std::u16string ending = u"xy" + segment;
    EXPECT_TRUE(MatchPattern(tail.c_str(), ending.c_str(), kWildcard));
    std::u16string escapedTail = u"\\.*" + segment;
    std::u16string escapedText = u".x" + segment;
    EXPECT_TRUE(MatchPattern(escapedTail.c_str(), escapedText.c_str(), kEscapedWildcard));
    EXPECT_TRUE(TestValue(segment.c_str(), segment.c_str(), CompareOperator::Equal, kLiteral));
}

// 100,000 stars in a 256 KiB thread: the segment walk is a loop, so the
// stack stays flat.
TEST(Pattern, ManyStarsDoNotDeepenTheStack) {
    std::u16string pattern;
    std::u16string text;
    for (int i = 0; i < 100000; ++i) {
        pattern += u"a*";
        text += u"ab";
    }
    ASSERT_EQ(ClassifyPattern(pattern.c_str()), kWildcard);
    std::u16string shortText = text;
    shortText[shortText.size() - 2] = u'c';  // one "a" short
    std::u16string escaped = u"\\a*" + pattern;
    std::u16string escapedText = u"ax" + std::u16string(text.size(), u'a');
    rzxml_test::RunOnSmallStack([&] {
        EXPECT_TRUE(MatchPattern(pattern.c_str(), text.c_str(), kWildcard));
        EXPECT_FALSE(MatchPattern(pattern.c_str(), shortText.c_str(), kWildcard));
        EXPECT_TRUE(MatchPattern(escaped.c_str(), escapedText.c_str(), kEscapedWildcard));
        EXPECT_TRUE(TestValue(pattern.c_str(), text.c_str(), CompareOperator::Equal, kWildcard));
    });
}

TEST(Pattern, MatchingAllocatesNothing) {
    using rzxml_test::FailingAllocator;
    std::u16string longEscaped(5000, u'\\');
    FailingAllocator::Arm(0);
    MatchPattern(u"a*b*c", u"aXbYc", kWildcard);
    MatchPattern(longEscaped.c_str(), u"\\", kEscaped);
    MatchPattern(u"a\\.b*aab", u"a.bxaab", kEscapedWildcard);
    TestValue(u"b\\*", u"b*", CompareOperator::Less, kEscaped);
    TestValue(u"5", u"6", CompareOperator::Greater, kLiteral);
    ClassifyPattern(u"a\\.b*");
    EXPECT_EQ(FailingAllocator::Disarm(), 0);
}
