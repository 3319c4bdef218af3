/*
 * Runs Select and Refine over small trees built from a text notation and compares two things: the
 * returned flag, and the list content flattened to a comma-separated string, so that order counts
 * as well as membership. Most tests walk a table whose rows each start from a new list. Where what
 * a list held before the call matters, it is filled first and then handed to the call under test.
 * Lists refer to elements of the trees, so each tree is declared ahead of the lists that point
 * into it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_tree.h"
#include "select_support.h"
#include "support/tree_check.h"
#include "support/wide.h"

using rzxml_test::BuildTree;
using rzxml_test::ListPtr;
using rzxml_test::ListTags;
using rzxml_test::ListValues;
using rzxml_test::Narrow;
using rzxml_test::NewList;
using rzxml_test::Show;
using rzxml_test::TreePtr;

namespace {

// Tag names, with the value of attribute n where there is one: "a", "b=2".
std::string Listed(RZXMLListElement* list) {
    std::string out;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        RZXMLElement* e = list->GetElement(i);
        if (i > 0) out += ",";
        // The dash keeps a nameless element visible: the list selected from "!{t}" reads "-",
        // while an empty list reads "".
        out += e->GetTagName() == nullptr ? "-" : Narrow(e->GetTagName());
        if (const WideChar* v = e->GetAttributeValueByName(u"n")) out += "=" + Narrow(v);
    }
    return out;
}

}  // namespace

TEST(Select, Scenarios) {
    // The flag and the content are expected separately because they can disagree: a walk ended by
    // a nameless direct child returns false and still leaves "a,a1" in the list.
    struct Case {
        const char* tree;
        const char16_t* tagPattern;
        bool recursive;
        const char16_t* condition;
        const char16_t* sortKey;
        bool result;
        const char* expected;
    };
    // Document order is a,b,c,d,e; only c and d lie below the direct children, so they show
    // whether a row went deep.
    const char* abe = "r(a,b(c,d),e)";
    // In the notation, parentheses hold children, brackets attributes and braces body text. Values
    // compare as text, not as numbers: 9, 10 and 2 sort as 10, 2, 9, and '10' counts as greater
    // than '1'. An element without the sort attribute goes last, as z does in "y=a,x=b,w=c,z". A
    // star may stand for nothing, so a*b takes ab; after a leading backslash it needs at least one
    // character, so \ab* takes abc and abcd but not ab.
    const Case cases[] = {
        {abe, u"*", false, nullptr, nullptr, true, "a,b,e"},
        {abe, u"*", true, nullptr, nullptr, true, "a,b,c,d,e"},
        // Matches below the direct children make the result true as well.
        {abe, u"c", true, nullptr, nullptr, true, "c"},
        {abe, u"c", false, nullptr, nullptr, false, ""},
        // Conditions without patterns select by tag name alone.
        {abe, u"*", false, u"value='x'", nullptr, true, "a,b,e"},
        {abe, u"*", false, u"foo", nullptr, true, "a,b,e"},
        {abe, u"b", false, u"", nullptr, true, "b"},
        // A tag pattern of class Invalid matches nothing.
        {"r(a'b)", u"a'b", false, nullptr, nullptr, false, ""},
        {"r(ab,aXb,a)", u"a*b", false, nullptr, nullptr, true, "ab,aXb"},
        {"r(ab,AB)", u"ab", false, nullptr, nullptr, true, "ab"},
        {"r(ab,abc,xab)", u"*ab", false, nullptr, nullptr, true, "ab,xab"},
        {"r(ab,abc,xab)", u"\\ab", false, nullptr, nullptr, true, "ab"},
        {"r(ab,abc,abcd)", u"\\ab*", false, nullptr, nullptr, true, "abc,abcd"},
        // Conditions on attributes and body texts.
        {"r(x[n=b],y[n=a],z,w[n=c])", u"*", false, u"attrib.n", u"n", true, "y=a,x=b,w=c"},
        {"r(x[n=b],y[n=a],z,w[n=c])", u"*", false, u"attrib.n", u"n DESC", true, "w=c,x=b,y=a"},
        {"r(x[n=b],y[n=a],z,w[n=c])", u"*", false, nullptr, u"n", true, "y=a,x=b,w=c,z"},
        {"r(x[n=9],y[n=10],z[n=2])", u"*", false, u"attrib.n.value>'1'", u"n", true, "y=10,z=2,x=9"},
        {"r(p{ab},q{xab},s)", u"*", false, u"body.text='ab*'", nullptr, true, "p"},
        {"r(p{ab},q{xab},s)", u"*", false, u"body.text='*'", nullptr, true, "p,q,s"},
        {"r(p[n=1](q[n=2]),s[m=1](t[n=3]))", u"*", true, u"attrib.n", nullptr, true, "p=1,q=2,t=3"},
        // Deeper matches in order of the key, all below the direct children.
        {"r(p(q[n=2],q[n=1](q[n=0])))", u"q", true, nullptr, u"n", true, "q=0,q=1,q=2"},
        // A childless root is its own candidate, by the condition alone.
        {"x[id=1]", u"y", false, u"attrib.id", nullptr, true, "x"},
        {"x[id=1]", u"y", true, u"attrib.zz", nullptr, false, ""},
        {"!{t}", u"y", false, u"body.text='t'", nullptr, true, "-"},
        {"x[id=1]", u"x", false, nullptr, nullptr, false, ""},
        {"x[id=1]", u"*", false, u"value='x'", nullptr, false, ""},
        // A direct child without a tag name ends the walk: false.
        {"r(a(a1),-(n1),c)", u"*", true, nullptr, nullptr, false, "a,a1"},
        {"r(a(a1),!(n1),c)", u"*", false, nullptr, nullptr, false, "a"},
        {"r(-,c)", u"*", false, nullptr, nullptr, false, ""},
        // Deeper down it ends only the walk of its own siblings.
        {"r(a(-,g,h(i)),b(j))", u"*", true, nullptr, nullptr, true, "a,b,j"},
        {"r(a(g,-,h(i)),b)", u"*", true, nullptr, nullptr, true, "a,g,b"},
        {"r(a(g(-,k),h),b)", u"*", true, nullptr, nullptr, true, "a,g,h,b"},
        // A malformed condition.
        {abe, u"*", false, u"attrib.id.value=7", nullptr, false, ""},
    };
    for (const Case& c : cases) {
        TreePtr root = BuildTree(c.tree);
        ListPtr list = NewList();
        bool result = list->Select(c.tagPattern, root.get(), c.recursive, c.condition, c.sortKey);
        // Many rows share a tree, so the label spells out all the arguments. Show keeps a null
        // condition, (null), apart from an empty one, ''.
        std::string where = std::string(c.tree) + " " + Show(c.tagPattern) + (c.recursive ? " deep " : " ") +
                            Show(c.condition) + " " + Show(c.sortKey);
        EXPECT_EQ(result, c.result) << where;
        EXPECT_EQ(Listed(list.get()), c.expected) << where;
    }
}

// Each list first holds x,y,z from a second tree, so the expected text tells the outcomes apart:
// the old names mean untouched, nothing means emptied, a,b means replaced.
TEST(Select, FailureTableForTheListContent) {
    TreePtr root = BuildTree("r(a,b)");
    TreePtr other = BuildTree("s(x,y,z)");
    struct Case {
        const char16_t* tagPattern;
        RZXMLElement* root;
        const char16_t* condition;
        bool result;
        const char* expected;
    };
    // A null pattern returns before the old content is dropped, while a null root or a malformed
    // condition returns after it.
    const Case cases[] = {
        {nullptr, root.get(), nullptr, false, "x,y,z"},       // untouched
        {u"*", root.get(), u"attrib.id.value=7", false, ""},  // emptied
        {u"*", root.get(), u"body.text=x", false, ""},
        {u"*", nullptr, nullptr, false, ""},       // emptied
        {u"q", root.get(), nullptr, false, ""},    // nothing matched
        {u"*", root.get(), nullptr, true, "a,b"},  // replaced
    };
    for (const Case& c : cases) {
        ListPtr list = NewList();
        // Fatal on failure: with an empty list to begin with, the rows expecting "" would pass
        // without proving anything.
        ASSERT_TRUE(list->Select(u"*", other.get(), false, nullptr, nullptr));
        EXPECT_EQ(list->Select(c.tagPattern, c.root, false, c.condition, nullptr), c.result);
        EXPECT_EQ(ListTags(list.get()), c.expected) << Show(c.tagPattern) << " " << Show(c.condition);
    }
}

TEST(Select, LeavesTheTreeAlone) {
    TreePtr root = BuildTree("r(a[n=2]{t},b(c[n=1],d))");
    // Taken before the selection, to be compared with the same description afterwards.
    std::string before = rzxml_test::Describe(root.get());
    ListPtr list = NewList();
    // Of a, b, c and d only a and c carry n, and both values are above '0'; descending order puts
    // 2 ahead of 1.
    ASSERT_TRUE(list->Select(u"*", root.get(), true, u"attrib.n.value>'0'", u"n DESC"));
    EXPECT_EQ(Listed(list.get()), "a=2,c=1");
    EXPECT_EQ(rzxml_test::Describe(root.get()), before);
    EXPECT_EQ(rzxml_test::CheckTree(root.get()), "");
}

namespace {

// A source list of elements e1, e2, e3 with attribute k (and n) 1, 2, 1.
struct RefineFixture {
    // Declared before source, so the tree exists when the constructor selects from it and outlives
    // the list that points into it.
    TreePtr root = BuildTree("r(e1[k=1;n=1],e2[k=2;n=2],e3[k=1;n=3],f[n=0])");
    ListPtr source = NewList();
    // The pattern e* leaves f out, which gives the tests an element of the same tree that the
    // source does not hold.
    RefineFixture() { source->Select(u"e*", root.get(), false, nullptr, nullptr); }
};

}  // namespace

TEST(Refine, Scenarios) {
    struct Case {
        const char16_t* condition;
        const char16_t* sortKey;
        bool result;
        const char* expected;
    };
    // Refine is stricter than Select: a null condition, foo and value='1' yield false and nothing
    // here, whereas Select falls back to the tag name for conditions of that kind. With key k, e1
    // comes first, e2 follows it, and e3 ties with e1 and goes ahead of it: e3,e1,e2.
    const Case cases[] = {
        {u"attrib.k.value='1'", nullptr, true, "e1,e3"},
        {u"attrib.k", u"n DESC", true, "e3,e2,e1"},
        {u"attrib.k.value<>'1'", nullptr, true, "e2"},
        {u"attrib.*", u"k", true, "e3,e1,e2"},  // equal to the first: before it
        {u"attrib.zz", nullptr, false, ""},
        // Refused conditions.
        {u"body.text='x'", nullptr, false, ""},
        {u"value='1'", nullptr, false, ""},
        {u"foo", nullptr, false, ""},
        {nullptr, nullptr, false, ""},
        {u"attrib.k.value=1", nullptr, false, ""},
        {u"attrib.k*.value='1*'", nullptr, false, ""},
    };
    for (const Case& c : cases) {
        // A new fixture for each row, so a changed source can only come from that row's call.
        RefineFixture f;
        ListPtr list = NewList();
        EXPECT_EQ(list->Refine(f.source.get(), c.condition, c.sortKey), c.result) << Show(c.condition);
        EXPECT_EQ(ListTags(list.get()), c.expected) << Show(c.condition);
        EXPECT_EQ(ListTags(f.source.get()), "e1,e2,e3");  // the source stays
    }
}

// The calls share one list and build on each other, so their order matters: each expected text
// includes what the earlier steps left.
TEST(Refine, KeepsWhatTheListHeldAndRefusesDuplicates) {
    RefineFixture f;
    ListPtr list = NewList();
    ASSERT_TRUE(list->Select(u"f", f.root.get(), false, nullptr, nullptr));
    EXPECT_TRUE(list->Refine(f.source.get(), u"attrib.k.value='1'", nullptr));
    EXPECT_EQ(ListTags(list.get()), "f,e1,e3");
    // Once more: nothing new, false.
    EXPECT_FALSE(list->Refine(f.source.get(), u"attrib.k.value='1'", nullptr));
    EXPECT_EQ(ListTags(list.get()), "f,e1,e3");
    // The last passing element is already held: false though e2 was added.
    EXPECT_FALSE(list->Refine(f.source.get(), u"attrib.k", nullptr));
    // New elements go behind the held ones, so e2 ends up last and not between e1 and e3 as in the
    // source.
    EXPECT_EQ(ListTags(list.get()), "f,e1,e3,e2");
    // Refused conditions and a null source leave the list as it was.
    for (const char16_t* condition : {static_cast<const char16_t*>(nullptr), u"body.text='1'", u"attrib.k.value=1"}) {
        EXPECT_FALSE(list->Refine(f.source.get(), condition, nullptr));
    }
    // The condition is one that Refine accepts, so the null source alone accounts for the false
    // result.
    EXPECT_FALSE(list->Refine(nullptr, u"attrib.k", nullptr));
    EXPECT_EQ(ListTags(list.get()), "f,e1,e3,e2");
}

TEST(Refine, OwnListAsSourceAddsNothing) {
    RefineFixture f;
    // All three elements have k and pass the condition, but each is already held, so nothing is
    // added and the result is false.
    EXPECT_FALSE(f.source->Refine(f.source.get(), u"attrib.k", nullptr));
    EXPECT_EQ(ListTags(f.source.get()), "e1,e2,e3");
}

TEST(Refine, OwnFullListAsSourceSurvivesGrowth) {
    TreePtr root = BuildTree("r");
    for (int i = 0; i < 2000; ++i) rzxml_test::AddAttribute(rzxml_test::AddChild(root.get(), u"e"), u"k", u"1");
    ListPtr list = NewList();
    ASSERT_TRUE(list->Select(u"e", root.get(), false, nullptr, nullptr));
    // The test depends on the list being exactly full: one more slot would mean growing the very
    // array that Refine is reading from. If the growth step changes, the number of children above
    // has to change with it.
    ASSERT_EQ(list->capacity, 2000);
    // With the key, the matches take the sorting route as well; all keys are equal and all
    // elements are duplicates, so the count must stay at 2000.
    EXPECT_FALSE(list->Refine(list.get(), u"attrib.k", u"k"));
    EXPECT_EQ(list->GetCount(), 2000);
}
