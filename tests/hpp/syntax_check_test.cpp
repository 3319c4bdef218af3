// CheckCondition and CheckPattern against the library itself: every case
// goes through the checker and through Select (or Refine) on a document in
// which the text selects something whenever the library takes it, so the
// two agree or the test fails. A refused case's document is one that a
// lenient reading would match.
#include <gtest/gtest.h>

#include <string>

#include "rzxml.hpp"

namespace {

using rzxml::ConditionForm;
using rzxml::ConditionUse;

struct ConditionCase {
    const char16_t* condition;
    // Part of the input because the same text can be taken for one use and refused for the other:
    // "foo" is ignored by Select but refused for Refine.
    ConditionUse use;
    const char16_t* document;
    bool ok;
    std::size_t at;  // ok: the units the library reads; refused: where the rule breaks
    // Expected for refused conditions as well: "attrib.id='7'" is refused yet still reported as an
    // attribute condition. A bare "attrib." or "body.text" has no form, since nothing follows that
    // would complete it.
    ConditionForm form;
};

constexpr auto S = ConditionUse::Select;
constexpr auto R = ConditionUse::Refine;
constexpr auto A = ConditionForm::Attribute;
constexpr auto B = ConditionForm::BodyText;
constexpr auto V = ConditionForm::Value;
constexpr auto N = ConditionForm::None;

// A taken row needs a document whose child x satisfies the condition, since no match also makes
// the library answer false: ">='7'" is paired with id 8. In "attrib.id.value<>'7' and more" the
// closing apostrophe is at 19, so 20 units are read and the rest is left alone. Rows with 0 are
// conditions that Select does not read at all, so x is selected although it has neither attributes
// nor text. Among the refused rows, "attrib.id.value='7" breaks at 18, its end, where the closing
// apostrophe is missing.
const ConditionCase kConditions[] = {
    // Taken.
    {u"attrib.id", S, u"<r><x id='1'/></r>", true, 9, A},
    {u"attrib.*", S, u"<r><x/></r>", true, 8, A},
    {u"attrib.i*", S, u"<r><x id='1'/></r>", true, 9, A},
    {u"attrib.id.value='7'", S, u"<r><x id='7'/></r>", true, 19, A},
    {u"attrib.id.value>='7'", S, u"<r><x id='8'/></r>", true, 20, A},
    {u"attrib.id.value<='7'", S, u"<r><x id='6'/></r>", true, 20, A},
    {u"attrib.id.value<>'7' and more", S, u"<r><x id='8'/></r>", true, 20, A},
    {u"attrib.n.value>'5'", S, u"<r><x n='6'/></r>", true, 18, A},
    {u"attrib.k.value='a b'", S, u"<r><x k='a b'/></r>", true, 20, A},
    {u"attrib.i*.value='x'", S, u"<r><x id='x'/></r>", true, 19, A},
    {u"attrib.k\\*.value='1'", S, u"<r><x k*='1'/></r>", true, 20, A},
    {u"body.text='*'", S, u"<r><x/></r>", true, 13, B},
    {u"body.text<'b'", S, u"<r><x>a</x></r>", true, 13, B},
    {u"body.text='ab*'", S, u"<r><x>abc</x></r>", true, 15, B},
    {u"body.text<>'a' x", S, u"<r><x>b</x></r>", true, 14, B},
    {u"value='x'", S, u"<r><x/></r>", true, 0, V},
    {u"foo", S, u"<r><x/></r>", true, 0, N},
    {u"attrib.", S, u"<r><x/></r>", true, 0, N},
    {u"body.text", S, u"<r><x/></r>", true, 0, N},
    {u"Attrib.x", S, u"<r><x/></r>", true, 0, N},
    {u"", S, u"<r><x/></r>", true, 0, N},
    {u"attrib.id", R, u"<r><x id='1'/></r>", true, 9, A},
    {u"attrib.id.value='1' x", R, u"<r><x id='1'/></r>", true, 19, A},
    // Refused.
    {u"attrib.id='7'", S, u"<r><x id='7'/></r>", false, 10, A},
    {u"attrib.id.value=7", S, u"<r><x id='7'/></r>", false, 15, A},
    {u"attrib.id.value=''", S, u"<r><x id=''/></r>", false, 17, A},
    {u"attrib.id.value='7", S, u"<r><x id='7'/></r>", false, 18, A},
    {u"attrib.id.value=='7'", S, u"<r><x id='7'/></r>", false, 15, A},
    {u"attrib.id.value'7'", S, u"<r><x id='7'/></r>", false, 10, A},
    {u"attrib.id.", S, u"<r><x id='7'/></r>", false, 10, A},
    {u"attrib..value='7'", S, u"<r><x id='7'/></r>", false, 7, A},
    {u"attrib.a.b.value='7'", S, u"<r><x a='7'/></r>", false, 8, A},
    {u"attrib.i*.value='x*'", S, u"<r><x id='xy'/></r>", false, 7, A},
    {u"body.text=x", S, u"<r><x>x</x></r>", false, 9, B},
    {u"body.text>'", S, u"<r><x>b</x></r>", false, 11, B},
    {u"body.text='x'", R, u"<r><x>x</x></r>", false, 0, B},
    {u"value='x'", R, u"<r><x/></r>", false, 0, V},
    {u"foo", R, u"<r><x/></r>", false, 0, N},
};

// Select's answer with the condition on the document: with "*" and no
// sort key it is true exactly when a child of the root was added.
bool LibraryTakes(const rzxml::Library& library, const ConditionCase& c) {
    rzxml::ParseResult document = library.Parse(c.document);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and can't be
    // used in a function that returns bool.
    EXPECT_TRUE(document) << rzxml::Utf16ToUtf8(c.document);
    rzxml::ListPtr list = library.NewList();
    if (c.use == S) return list->Select(u"*", document.root.get(), false, c.condition, nullptr);
    rzxml::ListPtr all = library.NewList();
    // Refine filters an existing list, so every child of the root is gathered first without a
    // condition; the refined result goes into a separate, empty list.
    EXPECT_TRUE(all->Select(u"*", document.root.get(), false, nullptr, nullptr));
    return list->Refine(all.get(), c.condition, nullptr);
}

TEST(SyntaxCheck, ConditionsAgreeWithSelectAndRefine) {
    const rzxml::Library library = rzxml::Library::Linked();
    for (const ConditionCase& c : kConditions) {
        const std::string name = rzxml::Utf16ToUtf8(c.condition) + (c.use == R ? " (refine)" : "");
        const rzxml::SyntaxCheck check = rzxml::CheckCondition(c.condition, c.use);
        // The library is asked first-hand, so a wrong expectation in the table fails here, while a
        // checker that has drifted from the library fails on the lines after it.
        EXPECT_EQ(LibraryTakes(library, c), c.ok) << name;
        EXPECT_EQ(check.ok, c.ok) << name << ": " << check.reason;
        EXPECT_EQ(static_cast<bool>(check), c.ok) << name;
        EXPECT_EQ(check.form, c.form) << name;
        // The table's one number serves two fields: the end of what was read for a taken
        // condition, the place of the error for a refused one.
        EXPECT_EQ(c.ok ? check.end : check.offset, c.at) << name << ": " << check.reason;
        // The reason has to be an empty string on success, not null, since a std::string is built
        // from it in both cases.
        EXPECT_EQ(std::string(check.reason).empty(), c.ok) << name;
    }
}

struct PatternCase {
    const char16_t* pattern;
    const char16_t* document;
    bool ok;
    std::size_t offset;  // refused: where
};

// The C++ literals double each backslash. The pattern written "ab\\\\" is ab and two backslashes,
// an escaped backslash that matches the tag ab\. With three after an a, the first two pair up and
// the last, at offset 3, has nothing to escape. A backslash before an ordinary character is
// dropped, so x\y matches xy. For a'b the document has the tag a, which would match if the pattern
// were cut at the apostrophe.
const PatternCase kPatterns[] = {
    {u"x", u"<r><x/></r>", true, 0},         {u"x*", u"<r><xy/></r>", true, 0},
    {u"*", u"<r><x/></r>", true, 0},         {u"a\\*b", u"<r><a*b/></r>", true, 0},
    {u"a\\.b*", u"<r><a.bc/></r>", true, 0}, {u"ab\\\\", u"<r><ab\\/></r>", true, 0},
    {u"x\\y", u"<r><xy/></r>", true, 0},     {u"a'b", u"<r><a/></r>", false, 1},
    {u"ab\\", u"<r><ab/></r>", false, 2},    {u"a\\\\\\", u"<r><a\\/></r>", false, 3},
};

TEST(SyntaxCheck, TagPatternsAgreeWithSelect) {
    const rzxml::Library library = rzxml::Library::Linked();
    for (const PatternCase& c : kPatterns) {
        const std::string name = rzxml::Utf16ToUtf8(c.pattern);
        rzxml::ParseResult document = library.Parse(c.document);
        // Stops the test here, as the lines below use the root; it also confirms that the parser
        // accepts tags such as a*b and ab\, without which those rows would prove nothing.
        ASSERT_TRUE(document) << name;
        rzxml::ListPtr list = library.NewList();
        EXPECT_EQ(list->Select(c.pattern, document.root.get(), false, nullptr, nullptr), c.ok) << name;
        const rzxml::SyntaxCheck check = rzxml::CheckPattern(c.pattern);
        EXPECT_EQ(check.ok, c.ok) << name << ": " << check.reason;
        // Compared for accepted patterns too, so the checker must leave the offset at 0 on
        // success.
        EXPECT_EQ(check.offset, c.offset) << name;
    }
}

}  // namespace
