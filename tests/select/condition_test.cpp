/*
 * Follows a condition from its text to its verdict on an element. ClassifyCondition names the kind
 * from how the text starts, ParseCondition fills a ParsedCondition with patterns, pattern classes
 * and an operator, and TestElement applies that result to one element. The Parsed helper runs the
 * first two steps and owns the buffers the patterns live in. Most tests are tables of conditions
 * with expected outcomes. The fixture answers with the letters of the elements that pass, so one
 * short string checks a condition against all of them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "select/condition.h"
#include "select_support.h"
#include "support/tree_check.h"
#include "support/wide.h"

using rzxml::ClassifyCondition;
using rzxml::CompareOperator;
using rzxml::ConditionKind;
using rzxml::ParseCondition;
using rzxml::ParsedCondition;
using rzxml::PatternClass;
using rzxml::TestElement;
using rzxml_test::AddAttribute;
using rzxml_test::ElementPtr;
using rzxml_test::MakeElement;
using rzxml_test::Narrow;
using rzxml_test::Show;
using rzxml_test::Text;

namespace {

constexpr ConditionKind kAttribute = ConditionKind::AttributeCondition;
constexpr ConditionKind kBodyText = ConditionKind::BodyTextCondition;
constexpr ConditionKind kValue = ConditionKind::ValueCondition;
constexpr ConditionKind kNone = ConditionKind::NoCondition;
// The operator of a condition without a comparison, such as attrib.id. The same enumerator stands
// in the Operators table for a condition that does not parse, so Invalid alone does not tell a
// refusal; the result of ParseCondition does.
constexpr CompareOperator kUnset = CompareOperator::Invalid;

// A condition parsed into buffers sized from it, as Select does.
struct Parsed {
    // Both buffers hold the whole condition plus a terminator, which is enough because a name or
    // value is a piece of it: attrib.id has 9 units and gets 10. A null condition gets one unit,
    // since a string must not be built from null.
    explicit Parsed(const char16_t* condition)
        : kind(ClassifyCondition(condition)),
          nameBuffer(condition == nullptr ? 1 : std::u16string(condition).size() + 1, u'\0'),
          valueBuffer(nameBuffer.size(), u'\0') {
        // The patterns point into this object's own vectors and are valid only as long as it
        // lives. A copied Parsed would still point into the buffers of the first.
        parsed.namePattern = nameBuffer.data();
        parsed.valuePattern = valueBuffer.data();
        ok = ParseCondition(condition, kind, parsed);
    }
    // Members are initialized in the order declared here, and the size of valueBuffer is read from
    // nameBuffer, so nameBuffer has to stay before it.
    ConditionKind kind;
    std::vector<char16_t> nameBuffer;
    std::vector<char16_t> valueBuffer;
    ParsedCondition parsed;
    bool ok = false;
};

// Takes over the element: the returned pointer calls DeleteRZXMLElement on it when it goes.
ElementPtr Own(RZXMLElement* element) { return ElementPtr(element, DeleteRZXMLElement); }

}  // namespace

// The kind depends on the start of the text and on what follows it: "attrib." needs at least one
// more unit, while "body.text" and "value" need an operator sign. Letter case counts.
TEST(Condition, Classification) {
    struct Case {
        const char16_t* condition;
        ConditionKind expected;
    };
    // A kind is no promise that the condition parses: body.text<x is a body text condition here,
    // although without an apostrophe ParseCondition refuses such a form.
    const Case cases[] = {
        {nullptr, kNone},
        {u"", kNone},
        {u"attrib.x", kAttribute},
        {u"attrib.", kNone},
        {u"attrib.id.value='7'", kAttribute},
        {u"body.text='a'", kBodyText},
        {u"body.text<x", kBodyText},
        {u"body.text", kNone},
        {u"body.text.value='a'", kNone},
        {u"value='a'", kValue},
        {u"value<x", kValue},
        {u"value>", kValue},
        {u"value", kNone},
        {u"valuex", kNone},
        {u"valueattrib.x", kNone},  // the value rule decides alone
        {u"Attrib.x", kNone},
        {u"BODY.TEXT='a'", kNone},
        {u"foo", kNone},
        {u"something longer", kNone},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyCondition(c.condition), c.expected) << Show(c.condition);
}

// The name ends at the first "." after the prefix, and the value at the first apostrophe after the
// opening one; what follows that is ignored. A backslash does not protect an apostrophe: in '\''
// the value is the lone backslash. A wildcard may stand in the name or in the value, not in both.
TEST(Condition, ParseTable) {
    struct Case {
        const char16_t* condition;
        ConditionKind kind;
        bool parses;
        const char16_t* name;   // expected namePattern when it parses
        const char16_t* value;  // expected valuePattern when it parses
        CompareOperator op;
    };
    const Case cases[] = {
        {u"attrib.id", kAttribute, true, u"id", u"", kUnset},
        {u"attrib.abc", kAttribute, true, u"abc", u"", kUnset},  // the name runs to the end
        {u"attrib.*", kAttribute, true, u"*", u"", kUnset},
        {u"attrib.i*", kAttribute, true, u"i*", u"", kUnset},
        {u"attrib.id.value='7'", kAttribute, true, u"id", u"7", CompareOperator::Equal},
        {u"attrib.id.value>'7'", kAttribute, true, u"id", u"7", CompareOperator::Greater},
        {u"attrib.id.value<'7'", kAttribute, true, u"id", u"7", CompareOperator::Less},
        {u"attrib.id.value>='7'", kAttribute, true, u"id", u"7", CompareOperator::GreaterOrEqual},
        {u"attrib.id.value<='7'", kAttribute, true, u"id", u"7", CompareOperator::LessOrEqual},
        {u"attrib.id.value<>'7' and more", kAttribute, true, u"id", u"7", CompareOperator::NotEqual},
        {u"attrib.i*.value='x'", kAttribute, true, u"i*", u"x", CompareOperator::Equal},
        {u"attrib.id.value='x*'", kAttribute, true, u"id", u"x*", CompareOperator::Equal},
        {u"attrib.a\\b.value='\\''", kAttribute, true, u"a\\b", u"\\", CompareOperator::Equal},
        {u"body.text='a b'", kBodyText, true, u"", u"a b", CompareOperator::Equal},
        {u"body.text<>'m'rest", kBodyText, true, u"", u"m", CompareOperator::NotEqual},
        {u"value='x'", kValue, true, u"", u"", kUnset},
        {u"value<x", kValue, true, u"", u"", kUnset},
        {u"foo", kNone, true, u"", u"", kUnset},
        {nullptr, kNone, true, u"", u"", kUnset},
        // Each failure of the forms.
        {u"attrib.id='7'", kAttribute, false, nullptr, nullptr, kUnset},  // name holds an apostrophe
        {u"attrib.id.value=7", kAttribute, false, nullptr, nullptr, kUnset},
        {u"attrib.id.value=''", kAttribute, false, nullptr, nullptr, kUnset},
        {u"attrib.id.value='7", kAttribute, false, nullptr, nullptr, kUnset},
        {u"attrib.id.value=='7'", kAttribute, false, nullptr, nullptr, kUnset},
        {u"attrib.id.value=>'7'", kAttribute, false, nullptr, nullptr, kUnset},
        {u"attrib.id.", kAttribute, false, nullptr, nullptr, kUnset},
        {u"attrib..value='7'", kAttribute, false, nullptr, nullptr, kUnset},
        {u"attrib.a.b.value='7'", kAttribute, false, nullptr, nullptr, kUnset},
        {u"attrib.id.valu='7'", kAttribute, false, nullptr, nullptr, kUnset},
        {u"attrib.id.Value='7'", kAttribute, false, nullptr, nullptr, kUnset},
        {u"attrib.i*.value='x*'", kAttribute, false, nullptr, nullptr, kUnset},  // both wildcards
        {u"attrib.id.value='a'b'", kAttribute, true, u"id", u"a", CompareOperator::Equal},
        {u"body.text=x", kBodyText, false, nullptr, nullptr, kUnset},
        {u"body.text>'", kBodyText, false, nullptr, nullptr, kUnset},
        {u"body.text=''", kBodyText, false, nullptr, nullptr, kUnset},
        {u"body.text<=>'a'", kBodyText, false, nullptr, nullptr, kUnset},
        {u"body.text='abc", kBodyText, false, nullptr, nullptr, kUnset},  // no closing apostrophe
        {u"attrib.ab.c", kAttribute, false, nullptr, nullptr, kUnset},    // what follows the "." is no value part
        {u"attrib..x", kAttribute, false, nullptr, nullptr, kUnset},
    };
    for (const Case& c : cases) {
        Parsed p(c.condition);
        EXPECT_EQ(p.kind, c.kind) << Show(c.condition);
        ASSERT_EQ(p.ok, c.parses) << Show(c.condition);
        // Rows that do not parse hold null as name and value, so they must not reach the
        // comparisons below.
        if (!c.parses) continue;
        EXPECT_EQ(Text(p.parsed.namePattern), c.name) << Show(c.condition);
        EXPECT_EQ(Text(p.parsed.valuePattern), c.value) << Show(c.condition);
        EXPECT_EQ(p.parsed.op, c.op) << Show(c.condition);
        // The expected class is computed from the expected text, so these two checks show that the
        // stored class fits its pattern, not which class a pattern ought to have. For a condition
        // without a name or value it is the class of the empty string.
        EXPECT_EQ(p.parsed.nameClass, rzxml::ClassifyPattern(c.name)) << Show(c.condition);
        EXPECT_EQ(p.parsed.valueClass, rzxml::ClassifyPattern(c.value)) << Show(c.condition);
    }
}

// Each operator as the condition language writes it, with the apostrophe
// that opens the value; anything else after "body.text" is refused.
TEST(Condition, Operators) {
    struct Case {
        const char16_t* condition;
        CompareOperator op;  // Invalid: the condition does not parse
    };
    // Two-unit operators have to be taken whole: reading only > from >='v' would leave = where the
    // opening apostrophe must stand.
    const Case cases[] = {
        {u"body.text='v'", CompareOperator::Equal},        {u"body.text>'v'", CompareOperator::Greater},
        {u"body.text<'v'", CompareOperator::Less},         {u"body.text>='v'", CompareOperator::GreaterOrEqual},
        {u"body.text<='v'", CompareOperator::LessOrEqual}, {u"body.text<>'v'", CompareOperator::NotEqual},
        {u"body.text=", CompareOperator::Invalid},         {u"body.text==", CompareOperator::Invalid},
        {u"body.text<>", CompareOperator::Invalid},        {u"body.text><'v'", CompareOperator::Invalid},
        {u"body.text=>'v'", CompareOperator::Invalid},     {u"body.text>=v'", CompareOperator::Invalid},
    };
    for (const Case& c : cases) {
        Parsed p(c.condition);
        // Even the malformed rows classify as body text, so their refusal comes from
        // ParseCondition.
        ASSERT_EQ(p.kind, kBodyText) << Show(c.condition);
        EXPECT_EQ(p.ok, c.op != CompareOperator::Invalid) << Show(c.condition);
        if (!p.ok) continue;
        EXPECT_EQ(p.parsed.op, c.op) << Show(c.condition);
        EXPECT_EQ(Text(p.parsed.valuePattern), u"v") << Show(c.condition);
    }
}

// A kind that does not fit the text is refused instead of reading past it.
TEST(Condition, ParseRefusesAKindThatDoesNotFit) {
    char16_t name[8] = {};
    char16_t value[8] = {};
    ParsedCondition parsed;
    parsed.namePattern = name;
    parsed.valuePattern = value;
    // The text is shorter than either prefix, and the kind is passed in directly instead of coming
    // from ClassifyCondition.
    EXPECT_FALSE(ParseCondition(u"ab", kAttribute, parsed));
    EXPECT_FALSE(ParseCondition(u"ab", kBodyText, parsed));
    // Null is refused only together with a kind that needs text; with NoCondition it parses, as
    // the table above shows.
    EXPECT_FALSE(ParseCondition(nullptr, kAttribute, parsed));
}

// Fixture elements: named by their letter, with attributes and body texts.
class ConditionElements : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so each one starts with fresh elements.
    void SetUp() override {
        singleId = Own(MakeElement(u"p"));
        AddAttribute(singleId.get(), u"id", u"7");
        // Two attributes of one name show whether the search goes on after the first: only the
        // second has the value 2.
        twoIds = Own(MakeElement(u"t"));
        AddAttribute(twoIds.get(), u"id", u"1");
        AddAttribute(twoIds.get(), u"id", u"2");
        noAttributes = Own(MakeElement(u"n"));
        // Has no tag at all, so its tag name is null and Passing writes it as "-".
        noTag = Own(CreateRZXMLElement(nullptr));
        italic = Own(MakeElement(u"i"));
        AddAttribute(italic.get(), u"x", u"0");
        AddAttribute(italic.get(), u"ink", u"blue");
        // A nameless attribute before a named one must not hide it.
        hidden = Own(MakeElement(u"h"));
        AddAttribute(hidden.get(), nullptr, u"v");
        AddAttribute(hidden.get(), u"id", u"7");
        // Has the attribute but no value: it passes attrib.id and fails each value comparison in
        // the table, even with '*'.
        valueless = Own(MakeElement(u"v"));
        AddAttribute(valueless.get(), u"id", nullptr);
        bodyA = Own(MakeElement(u"a"));
        bodyA->SetBodyText(u"a");
        bodyAbc = Own(MakeElement(u"b"));
        bodyAbc->SetBodyText(u"abc");
        bodyXab = Own(MakeElement(u"x"));
        bodyXab->SetBodyText(u"xab");
    }

    // Letters of the fixture elements that pass the condition.
    std::string Passing(const char16_t* condition) {
        Parsed p(condition);
        // Without this check a refused condition could look like one that no element passes.
        EXPECT_TRUE(p.ok) << Show(condition);
        std::string out;
        // This order is the order of letters in the expected strings. An element added here also
        // adds its letter to each expected string whose condition it passes.
        for (RZXMLElement* e : {singleId.get(), twoIds.get(), noAttributes.get(), noTag.get(), italic.get(),
                                hidden.get(), valueless.get(), bodyA.get(), bodyAbc.get(), bodyXab.get()}) {
            if (TestElement(e, p.parsed)) out += e->GetTagName() == nullptr ? "-" : Narrow(e->GetTagName());
        }
        return out;
    }

    // The deleter is given along with the null pointer; SetUp then assigns the real elements.
    ElementPtr singleId{nullptr, DeleteRZXMLElement}, twoIds{nullptr, DeleteRZXMLElement},
        noAttributes{nullptr, DeleteRZXMLElement}, noTag{nullptr, DeleteRZXMLElement},
        italic{nullptr, DeleteRZXMLElement}, hidden{nullptr, DeleteRZXMLElement},
        valueless{nullptr, DeleteRZXMLElement}, bodyA{nullptr, DeleteRZXMLElement},
        bodyAbc{nullptr, DeleteRZXMLElement}, bodyXab{nullptr, DeleteRZXMLElement};
};

TEST_F(ConditionElements, AttributeConditions) {
    struct Case {
        const char16_t* condition;
        const char* passing;
    };
    // One fitting attribute is enough, so t passes <>'1' through its second id although the first
    // is 1. With i*, the value test <'2' takes t for its 1 and leaves out i, whose ink holds blue.
    // The escaped wildcard i\n* passes ink, where k follows "in", but in\k* does not, as nothing
    // follows "ink".
    const Case cases[] = {
        {u"attrib.id", "pthv"},
        {u"attrib.ID", ""},
        {u"attrib.*", "ptn-ihvabx"},  // every element, also one without a tag
        {u"attrib.i*", "ptihv"},
        {u"attrib.in*", "i"},
        {u"attrib.id.value='7'", "ph"},
        {u"attrib.id.value='2'", "t"},  // any of two attributes of that name
        {u"attrib.id.value<>'1'", "pth"},
        {u"attrib.id.value>'5'", "ph"},
        {u"attrib.id.value>='1'", "pth"},
        {u"attrib.id.value='*'", "pth"},  // a lone star takes any value, not a missing one
        // A wildcard name pattern tests the values too.
        {u"attrib.i*.value='blue'", "i"},
        {u"attrib.*.value='0'", "i"},
        {u"attrib.i*.value<'2'", "t"},
        {u"attrib.\\id.value='7'", "ph"},
        {u"attrib.i\\d*.value='7'", ""},  // an escaped wildcard name needs a unit after "id"
        {u"attrib.in\\k*", ""},
        {u"attrib.i\\n*", "i"},
    };
    for (const Case& c : cases) EXPECT_EQ(Passing(c.condition), c.passing) << Show(c.condition);
}

TEST_F(ConditionElements, StringComparisonOfValues) {
    struct Case {
        const char16_t* value;
        bool passes;
    };
    // Values compare as text, unit by unit: 10 is below 5 because 1 comes before 5, and 50 is
    // above 5 because it goes on after the same start. Compared as numbers, 10 would pass.
    const Case cases[] = {{u"6", true}, {u"50", true}, {u"10", false}, {u"5", false}};
    Parsed p(u"attrib.n.value>'5'");
    ASSERT_TRUE(p.ok);
    for (const Case& c : cases) {
        ElementPtr e = Own(MakeElement(u"e"));
        AddAttribute(e.get(), u"n", c.value);
        EXPECT_EQ(TestElement(e.get(), p.parsed), c.passes) << Show(c.value);
    }
}

TEST_F(ConditionElements, BodyTextConditions) {
    struct Case {
        const char16_t* condition;
        const char* passing;
    };
    // Apart from the lone star, an element without body text passes none of these, not even <>'a'.
    // The pattern ab* is tied to the start of the text, so it takes abc and not xab. By text order
    // abc is below b, which puts both a and b in the result of <'b'.
    const Case cases[] = {
        {u"body.text='*'", "ptn-ihvabx"},  // every element, also one without body text
        {u"body.text='ab*'", "b"},        {u"body.text<'b'", "ab"}, {u"body.text>'m'", "x"},
        {u"body.text<>'a'", "bx"},        {u"body.text='a'", "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(Passing(c.condition), c.passing) << Show(c.condition);
}

// These conditions parse without error, so the check inside Passing holds, yet they carry no
// pattern to test and let no element through.
TEST_F(ConditionElements, ConditionsWithoutPatternsPassNothing) {
    EXPECT_EQ(Passing(u"value='x'"), "");
    EXPECT_EQ(Passing(u"foo"), "");
    EXPECT_EQ(Passing(nullptr), "");
    Parsed p(u"attrib.id");
    // A null element fails even a condition that parsed well.
    EXPECT_FALSE(TestElement(nullptr, p.parsed));
}
