// rzxml::Attribute and rzxml::StringArg: names and values in UTF-8 and
// UTF-16, numbers read and written, null handles, and the arguments the
// handles refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "rzxml.hpp"

namespace {

// A document with one element whose attribute v holds the given value
// (set, not read: the reader drops blanks at the end of a value).
struct OneValue {
    // EXPECT is used here because a failing ASSERT returns from the function, which a constructor
    // does not allow. The check on value_utf16() confirms that the text was stored unchanged,
    // blanks at the ends included, so a later wrong number or bool comes from the conversion and
    // not from the setup.
    explicit OneValue(const std::u16string& value) {
        const rzxml::LoadResult read = doc.Parse(u"<e v='' w='2'/>");
        EXPECT_TRUE(read) << read.Description();
        EXPECT_TRUE(v().set_value(value));
        EXPECT_EQ(v().value_utf16(), value);
    }
    // Looks the attribute up again on each call. The handle refers into doc's tree, so the
    // OneValue has to outlive it.
    rzxml::Attribute v() const { return doc.root().attribute("v"); }
    rzxml::Document doc;
};

TEST(HppStringArg, TakesEveryStringFormWithoutAmbiguity) {
    const std::string utf8 = "caf\xC3\xA9";
    const std::u16string utf16 = u"caf\u00E9";
    // The initializer list copies its elements into the vector, so the checks below run on copied
    // arguments whose originals are gone.
    const std::vector<rzxml::StringArg> forms = {
        "caf\xC3\xA9", utf8, std::string_view(utf8), u"caf\u00E9", utf16, std::u16string_view(utf16),
    };
    for (const rzxml::StringArg& form : forms) {
        EXPECT_TRUE(form.ok());
        // The UTF-8 forms are converted: the five bytes of caf\xC3\xA9 become four UTF-16 units,
        // the last one 00E9.
        EXPECT_EQ(form.view(), utf16);
        EXPECT_EQ(std::u16string(form.c_str()), utf16);  // terminated
    }
    EXPECT_TRUE(rzxml::StringArg().ok());
    // A null pointer counts as empty text. The cast gives it a character type, which a bare
    // nullptr would not have.
    EXPECT_TRUE(rzxml::StringArg(static_cast<const char*>(nullptr)).empty());
}

// A refused argument is reported through ok() and does not throw. The explicit lengths matter:
// without the 3, "a\0b" would be read as a C string, stop at the NUL and pass as a plain "a".
TEST(HppStringArg, RefusesInvalidUtf8AndNul) {
    const struct {
        rzxml::StringArg arg;
        bool ok;
    } cases[] = {
        {"plain", true},
        {"\xC3", false},                              // cut short
        {"\xC0\xAF", false},                          // overlong
        {"\xED\xA0\x80", false},                      // an encoded surrogate
        {std::string("a\0b", 3), false},              // NUL inside
        {std::u16string(u"a\0b", 3), false},          // the same in UTF-16
        {std::u16string_view(u"x\0", 2), false},      // NUL at the end
        {std::u16string(1, char16_t(0xD800)), true},  // UTF-16 is copied as it is
    };
    for (const auto& c : cases) EXPECT_EQ(c.arg.ok(), c.ok) << rzxml::Utf16ToUtf8(c.arg.view());
}

// Follows the attribute chain in document order from first_attribute() through next_attribute(),
// and compares what it finds with a lookup by name and with the raw objects.
TEST(HppAttribute, NameValueAndNextInBothForms) {
    rzxml::Document doc;
    ASSERT_TRUE(doc.Parse(u"<e id='7' name='caf\u00E9' z=''/>"));
    rzxml::Attribute id = doc.root().first_attribute();
    ASSERT_TRUE(id);
    EXPECT_EQ(id.name(), "id");
    EXPECT_EQ(id.value(), "7");
    rzxml::Attribute name = id.next_attribute();
    EXPECT_EQ(name.name_utf16(), u"name");
    EXPECT_EQ(name.value_utf16(), u"caf\u00E9");
    EXPECT_EQ(name.value(), "caf\xC3\xA9");
    // Handles compare by the attribute they refer to, so two reached by different routes are
    // equal.
    EXPECT_EQ(name, doc.root().attribute(u"name"));
    EXPECT_NE(name, id);
    EXPECT_EQ(name.get(), doc.root().get()->tag->firstAttribute->next);
    rzxml::Attribute z = name.next_attribute();
    // An attribute with an empty value is still an attribute: its handle is true, and only value()
    // is empty. The end of the chain is a false handle.
    EXPECT_TRUE(z);
    EXPECT_EQ(z.value(), "");
    EXPECT_FALSE(z.next_attribute());
}

// Each reader hands back the default it was given, and each setter returns false, so a missing
// attribute can be read without a test for null first.
TEST(HppAttribute, NullHandleAnswersEmptyAndChangesNothing) {
    const rzxml::Attribute none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.get(), nullptr);
    EXPECT_EQ(none.name(), "");
    EXPECT_EQ(none.value_utf16(), u"");
    EXPECT_FALSE(none.next_attribute());
    EXPECT_EQ(none.as_int(-3), -3);
    EXPECT_EQ(none.as_long(-4), -4);
    EXPECT_EQ(none.as_double(2.5), 2.5);
    EXPECT_TRUE(none.as_bool(true));
    EXPECT_FALSE(none.set_value("x"));
    EXPECT_FALSE(none.set_value(3));
    EXPECT_EQ(none, rzxml::Attribute());
}

// The whole text has to be a number: a sign at most, then ASCII digits, with nothing before or
// after. Each text is read at both widths, because a number can fit long long and still be too
// large for int.
TEST(HppAttribute, IntegersAreWholeDecimalNumbersInRange) {
    const struct {
        std::u16string text;
        long long asLong;  // -99 stands for the default
        int asInt;
    } cases[] = {
        {u"0", 0, 0},
        {u"42", 42, 42},
        {u"-42", -42, -42},
        {u"+42", 42, 42},
        {u"007", 7, 7},
        {u"2147483647", 2147483647, 2147483647},
        {u"-2147483648", -2147483648LL, std::numeric_limits<int>::min()},
        {u"2147483648", 2147483648LL, -99},  // out of int's range only
        {u"-2147483649", -2147483649LL, -99},
        {u"9223372036854775807", std::numeric_limits<long long>::max(), -99},
        {u"-9223372036854775808", std::numeric_limits<long long>::min(), -99},
        {u"9223372036854775808", -99, -99},
        {u"-9223372036854775809", -99, -99},
        {u"99999999999999999999999", -99, -99},
        {u"", -99, -99},
        {u"-", -99, -99},
        {u"+-1", -99, -99},
        {u" 1", -99, -99},
        {u"1 ", -99, -99},
        {u"1x", -99, -99},
        {u"0x10", -99, -99},
        {u"1.0", -99, -99},
        {u"1e3", -99, -99},
        {u"\uFF11", -99, -99},  // a fullwidth digit is no digit here
    };
    // No text in the table spells -99, so that result can only be the default. For 2147483648,
    // as_long returns the number while as_int returns -99, not the -2147483648 that cutting it to
    // 32 bits would give.
    for (const auto& c : cases) {
        OneValue one(c.text);
        EXPECT_EQ(one.v().as_long(-99), c.asLong) << rzxml::Utf16ToUtf8(c.text);
        EXPECT_EQ(one.v().as_int(-99), c.asInt) << rzxml::Utf16ToUtf8(c.text);
    }
}

// std::from_chars takes no leading plus, so the one in +3 has to be handled before it, and no
// second sign may follow: +-1 gives the default. For 0x1p3 it would stop after the 0, and a partly
// read text counts as no number.
TEST(HppAttribute, DoublesAreWhatFromCharsReadsWhole) {
    const struct {
        std::u16string text;
        double value;  // -99 stands for the default
    } cases[] = {
        {u"2.5", 2.5}, {u"-0.125", -0.125}, {u"+3", 3.0},    {u"1e3", 1000.0}, {u"1E-2", 0.01},  {u".5", 0.5},
        {u"5.", 5.0},  {u"", -99},          {u" 1", -99},    {u"1 ", -99},     {u"1,5", -99},    {u"++1", -99},
        {u"+-1", -99}, {u"1e999", -99},     {u"0x1p3", -99}, {u"abc", -99},    {u"\u00B9", -99},
    };
    // The comparison is exact, with no tolerance: 1E-2 has to give the same double as the literal
    // 0.01.
    for (const auto& c : cases) {
        OneValue one(c.text);
        EXPECT_EQ(one.v().as_double(-99), c.value) << rzxml::Utf16ToUtf8(c.text);
    }
    // The word inf is read as infinity, so as_double() can return a value that is not finite even
    // though 1e999 yields the default.
    OneValue infinite(u"inf");
    EXPECT_TRUE(std::isinf(infinite.v().as_double(0)));
}

TEST(HppAttribute, BoolsInAnyAsciiCase) {
    const struct {
        std::u16string text;
        int value;  // -1: the default
    } cases[] = {
        {u"true", 1},  {u"TRUE", 1},  {u"True", 1},   {u"1", 1},      {u"yes", 1}, {u"YeS", 1},
        {u"false", 0}, {u"False", 0}, {u"0", 0},      {u"no", 0},     {u"NO", 0},  {u"", -1},
        {u"t", -1},    {u"2", -1},    {u" true", -1}, {u"true ", -1}, {u"on", -1}, {u"\u0130", -1},
    };
    for (const auto& c : cases) {
        OneValue one(c.text);
        const rzxml::Attribute v = one.v();
        // An unknown text is read with both defaults, since one alone could match a fixed answer
        // by chance.
        if (c.value < 0) {
            EXPECT_TRUE(v.as_bool(true)) << rzxml::Utf16ToUtf8(c.text);
            EXPECT_FALSE(v.as_bool(false)) << rzxml::Utf16ToUtf8(c.text);
        } else {
            // The default passed is the opposite of the expected answer. For "no" it is true and
            // the result must be false, so a reader that fell back to the default would fail.
            EXPECT_EQ(v.as_bool(c.value == 0), c.value == 1) << rzxml::Utf16ToUtf8(c.text);
        }
    }
}

TEST(HppAttribute, SetValueTakesStringsAndNumbers) {
    OneValue one(u"old");
    const rzxml::Attribute v = one.v();
    EXPECT_TRUE(v.set_value("caf\xC3\xA9"));
    EXPECT_EQ(v.value_utf16(), u"caf\u00E9");
    EXPECT_TRUE(v.set_value(u"wide"));
    EXPECT_EQ(v.value(), "wide");
    // The temporary string is gone by the next line, so reading "s" there shows that the attribute
    // keeps its own copy.
    EXPECT_TRUE(v.set_value(std::string("s")));
    EXPECT_EQ(v.value(), "s");
    EXPECT_TRUE(v.set_value(""));
    EXPECT_EQ(v.value(), "");
    // Refused arguments change nothing.
    EXPECT_TRUE(v.set_value("kept"));
    // A lone FF byte is not UTF-8, and a NUL inside the text is refused in UTF-16 as well. The
    // value set before, "kept", must survive both calls.
    EXPECT_FALSE(v.set_value("\xFF"));
    EXPECT_FALSE(v.set_value(std::u16string(u"a\0b", 3)));
    EXPECT_EQ(v.value(), "kept");

    using Set = bool (*)(const rzxml::Attribute&);
    // The overload of set_value is chosen by the argument's type, which a table of plain values
    // would lose. Each row therefore wraps its call in a lambda without captures, which converts
    // to a function pointer. The unsigned char must come out as the number 200, not as a
    // character, and the bools as words, not 1 and 0.
    const struct {
        Set set;
        const char* text;
    } numbers[] = {
        {[](const rzxml::Attribute& a) { return a.set_value(true); }, "true"},
        {[](const rzxml::Attribute& a) { return a.set_value(false); }, "false"},
        {[](const rzxml::Attribute& a) { return a.set_value(-17); }, "-17"},
        {[](const rzxml::Attribute& a) { return a.set_value(std::numeric_limits<long long>::min()); },
         "-9223372036854775808"},
        {[](const rzxml::Attribute& a) { return a.set_value(18446744073709551615ULL); }, "18446744073709551615"},
        {[](const rzxml::Attribute& a) { return a.set_value(static_cast<unsigned char>(200)); }, "200"},
        {[](const rzxml::Attribute& a) { return a.set_value(0.1); }, "0.1"},
        {[](const rzxml::Attribute& a) { return a.set_value(1e300); }, "1e+300"},
        {[](const rzxml::Attribute& a) { return a.set_value(-2.5f); }, "-2.5"},
    };
    // The rows share one attribute, so each write also has to replace the previous row's text
    // completely.
    for (const auto& n : numbers) {
        EXPECT_TRUE(n.set(v)) << n.text;
        EXPECT_EQ(v.value(), n.text);
    }
}

TEST(HppAttribute, NumbersWrittenReadBackExactly) {
    OneValue one(u"");
    const rzxml::Attribute v = one.v();
    // The values include numbers below the normal range (-1e-310, and 5e-324, the smallest
    // positive double) and the largest finite double. Equality is exact, and the default -1 is not
    // among them, so a failed read cannot pass.
    for (const double value : {0.1, 1.0 / 3.0, -1e-310, 123456789.125, 5e-324, 1.7976931348623157e308}) {
        ASSERT_TRUE(v.set_value(value));
        EXPECT_EQ(v.as_double(-1), value) << v.value();
    }
    // Zero is in the list to show that a stored 0 is told apart from a failed read, which would
    // give -7.
    for (const long long value : {0LL, -1LL, std::numeric_limits<long long>::max()}) {
        ASSERT_TRUE(v.set_value(value));
        EXPECT_EQ(v.as_long(-7), value) << v.value();
    }
    ASSERT_TRUE(v.set_value(0.1));
    EXPECT_EQ(v.value(), "0.1");  // the shortest form, not 0.1000000000000000055...
    ASSERT_TRUE(v.set_value(false));
    // With true as the default, false can only come from reading the written word.
    EXPECT_FALSE(v.as_bool(true));
}

}  // namespace
