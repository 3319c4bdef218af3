// The attribute chain: setters, lookups, the set operation's matching rules,
// appending, copying and removal by name.
#include <gtest/gtest.h>

#include <set>

#include "model/attribute_chain.h"
#include "model/construct.h"
#include "model_helpers.h"
#include "rzxml.h"
#include "support/wide.h"

namespace {

using rzxml::detail::Construct;
using rzxml_model_test::ChainObjects;
using rzxml_model_test::DescribeChain;
using rzxml_model_test::MakeChain;
using rzxml_test::Text;

// Owns a chain for the length of a test.
struct Chain {
    explicit Chain(RZXMLAttribute* h) : head(h) {}
    ~Chain() { DeleteRZXMLAttribute(head); }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    RZXMLAttribute* head;
};

TEST(Attribute, GettersReturnTheMembers) {
    Chain c(MakeChain({{u"n", u"v"}, {u"m", nullptr}}));
    RZXMLAttribute* a = c.head;
    EXPECT_EQ(a->GetName(), a->name);
    EXPECT_EQ(a->GetValue(), a->value);
    EXPECT_EQ(a->GetNext(), a->next);
    EXPECT_EQ(a->nameLength, 1);
    EXPECT_EQ(a->valueLength, 1);
    RZXMLAttribute* second = a->GetNext();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetValue(), nullptr);
    EXPECT_EQ(second->valueLength, 0);
    EXPECT_EQ(second->GetNext(), nullptr);
    a->ReservedSlot();
    EXPECT_EQ(DescribeChain(a), "n=v,m=(null)");
}

TEST(Attribute, SettersCopyAndNullClears) {
    Chain c(CreateRZXMLAttribute());
    RZXMLAttribute* a = c.head;
    char16_t name[] = u"name";
    char16_t value[] = u"a longer value";
    a->SetName(name);
    a->SetValue(value);
    name[0] = u'X';
    value[0] = u'X';
    EXPECT_NE(a->name, name);
    EXPECT_EQ(Text(a->name), u"name");
    EXPECT_EQ(a->nameLength, 4);
    EXPECT_EQ(Text(a->value), u"a longer value");
    EXPECT_EQ(a->valueLength, 14);
    a->SetValue(u"v");  // shorter: the length follows
    EXPECT_EQ(Text(a->value), u"v");
    EXPECT_EQ(a->valueLength, 1);
    a->SetName(u"");
    EXPECT_NE(a->name, nullptr);
    EXPECT_EQ(a->nameLength, 0);
    a->SetName(nullptr);
    a->SetValue(nullptr);
    EXPECT_EQ(a->name, nullptr);
    EXPECT_EQ(a->nameLength, 0);
    EXPECT_EQ(a->value, nullptr);
    EXPECT_EQ(a->valueLength, 0);
}

// Setting a member from its own string must copy before it frees.
TEST(Attribute, SettersAcceptTheirOwnString) {
    Chain c(MakeChain({{u"self", u"same"}}));
    c.head->SetName(c.head->name);
    c.head->SetValue(c.head->value);
    EXPECT_EQ(DescribeChain(c.head), "self=same");
    EXPECT_TRUE(c.head->SetAttribute(c.head->name, c.head->value));
    EXPECT_EQ(DescribeChain(c.head), "self=same");
}

TEST(Attribute, SetAttributeFillsAnEmptyAttribute) {
    Chain c(CreateRZXMLAttribute());
    EXPECT_TRUE(c.head->SetAttribute(u"id", u"1"));
    EXPECT_EQ(DescribeChain(c.head), "id=1");
    EXPECT_EQ(c.head->nameLength, 2);
    EXPECT_EQ(c.head->valueLength, 1);
}

TEST(Attribute, SetAttributeAppendsOrMatchesIgnoringAsciiCase) {
    Chain c(MakeChain({{u"id", u"1"}}));
    const RZXMLAttribute* head = c.head;
    EXPECT_TRUE(c.head->SetAttribute(u"size", u"2"));
    EXPECT_EQ(DescribeChain(c.head), "id=1,size=2");
    EXPECT_TRUE(c.head->SetAttribute(u"ID", u"3"));
    EXPECT_EQ(DescribeChain(c.head), "id=3,size=2");  // the name keeps its small letters
    EXPECT_EQ(c.head, head);
    EXPECT_FALSE(c.head->HasAttribute(u"ID"));
    EXPECT_EQ(Text(c.head->GetValueByName(u"id")), u"3");
    EXPECT_TRUE(c.head->SetAttribute(u"SIZE", nullptr));
    EXPECT_EQ(DescribeChain(c.head), "id=3,size=(null)");
    EXPECT_EQ(c.head->next->valueLength, 0);
}

// Only A to Z fold onto a to z.
TEST(Attribute, SetAttributeFoldsOnlyAsciiLetters) {
    struct Case {
        const char16_t* existing;
        const char16_t* given;
        bool matches;
    } const cases[] = {
        {u"id", u"ID", true},      {u"Id", u"iD", true},         {u"a-b_c", u"A-B_C", true},
        {u"x", u"xx", false},      {u"xx", u"x", false},         {u"a[", u"A{", false},
        {u"@", u"`", false},       {u"\u00E9", u"\u00C9", false}, {u"\u03B1", u"\u0391", false},
        {u"", u"", true},
    };
    for (const Case& k : cases) {
        Chain c(MakeChain({{k.existing, u"old"}}));
        EXPECT_TRUE(c.head->SetAttribute(k.given, u"new"));
        int32_t count = static_cast<int32_t>(ChainObjects(c.head).size());
        EXPECT_EQ(count, k.matches ? 1 : 2) << rzxml_test::Narrow(k.given);
        EXPECT_EQ(Text(c.head->value), k.matches ? u"new" : u"old");
    }
}

TEST(Attribute, SetAttributeFillsTheFirstNamelessAttribute) {
    Chain c(MakeChain({{nullptr, u"stale"}, {u"x", u"1"}}));
    EXPECT_TRUE(c.head->SetAttribute(u"x", u"2"));
    EXPECT_EQ(DescribeChain(c.head), "x=2,x=1");
    EXPECT_EQ(Text(c.head->GetValueByName(u"x")), u"2");

    Chain d(MakeChain({{nullptr, u"stale"}}));
    EXPECT_TRUE(d.head->SetAttribute(u"y", nullptr));  // takes both, the null value too
    EXPECT_EQ(DescribeChain(d.head), "y=(null)");
    EXPECT_EQ(d.head->valueLength, 0);
}

TEST(Attribute, SetAttributeRefusesANullName) {
    Chain c(MakeChain({{nullptr, nullptr}, {u"a", u"1"}}));
    EXPECT_FALSE(c.head->SetAttribute(nullptr, u"v"));
    EXPECT_EQ(DescribeChain(c.head), "(null)=(null),a=1");
    Chain e(CreateRZXMLAttribute());
    EXPECT_FALSE(e.head->SetAttribute(nullptr, u"v"));
    EXPECT_EQ(DescribeChain(e.head), "(null)=(null)");
}

// Any attribute serves as the head of the chain that follows it.
TEST(Attribute, OperationsStartWhereTheyAreCalled) {
    Chain c(MakeChain({{u"a", u"1"}, {u"b", u"2"}}));
    RZXMLAttribute* second = c.head->next;
    EXPECT_EQ(second->GetValueByName(u"a"), nullptr);
    EXPECT_FALSE(second->HasAttribute(u"a"));
    EXPECT_TRUE(second->SetAttribute(u"A", u"3"));  // a is behind: appended
    EXPECT_EQ(DescribeChain(c.head), "a=1,b=2,A=3");
}

TEST(Attribute, LookupsMatchExactlyAndStopAtTheFirstMatch) {
    Chain c(MakeChain({{nullptr, u"nameless"}, {u"", u"empty"}, {u"k", nullptr}, {u"k", u"later"}}));
    EXPECT_EQ(c.head->GetValueByName(u"k"), nullptr);  // the first k has no value
    EXPECT_TRUE(c.head->HasAttribute(u"k"));
    EXPECT_FALSE(c.head->HasAttribute(u"K"));
    EXPECT_EQ(c.head->GetValueByName(u"K"), nullptr);
    EXPECT_EQ(Text(c.head->GetValueByName(u"")), u"empty");  // nameless never matches
    EXPECT_FALSE(c.head->HasAttribute(nullptr));
    EXPECT_EQ(c.head->GetValueByName(nullptr), nullptr);
    EXPECT_FALSE(c.head->HasAttribute(u"missing"));
    EXPECT_EQ(c.head->GetValueByName(u"missing"), nullptr);
}

TEST(Attribute, AppendAndNewAttributeGoToTheEnd) {
    Chain c(MakeChain({{u"a", u"1"}}));
    EXPECT_TRUE(c.head->AppendAttribute(nullptr));
    EXPECT_EQ(DescribeChain(c.head), "a=1");
    EXPECT_TRUE(c.head->AppendAttribute(MakeChain({{u"b", u"2"}, {u"c", u"3"}})));
    EXPECT_EQ(DescribeChain(c.head), "a=1,b=2,c=3");
    RZXMLAttribute* added = c.head->next->NewAttribute();  // from the middle: still the end
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(ChainObjects(c.head).back(), added);
    EXPECT_EQ(added->name, nullptr);
    EXPECT_EQ(added->value, nullptr);
    EXPECT_EQ(added->next, nullptr);
}

TEST(Attribute, CopyOfAChainSharesNothing) {
    Chain source(MakeChain({{u"a", u"1"}, {nullptr, u"2"}, {u"c", nullptr}}));
    Chain copy(Construct::CopyChain(source.head));
    ASSERT_NE(copy.head, nullptr);
    EXPECT_EQ(DescribeChain(copy.head), DescribeChain(source.head));
    std::set<const void*> seen;
    for (const RZXMLAttribute* a = source.head; a != nullptr; a = a->next) {
        seen.insert({a, a->name, a->value});
    }
    for (const RZXMLAttribute* a = copy.head; a != nullptr; a = a->next) {
        EXPECT_EQ(seen.count(a), 0u);
        EXPECT_TRUE(a->name == nullptr || seen.count(a->name) == 0);
        EXPECT_TRUE(a->value == nullptr || seen.count(a->value) == 0);
    }
    copy.head->SetValue(u"changed");
    copy.head->next->next->SetName(u"z");
    EXPECT_EQ(DescribeChain(source.head), "a=1,(null)=2,c=(null)");
    EXPECT_EQ(Construct::CopyChain(nullptr), nullptr);
}

// The copy counts each string anew instead of trusting the length members.
TEST(Attribute, CopyMeasuresStringsAnew) {
    Chain source(MakeChain({{u"name", u"value"}}));
    source.head->nameLength = 1;
    source.head->valueLength = 2;
    Chain copy(Construct::CopyChain(source.head));
    ASSERT_NE(copy.head, nullptr);
    EXPECT_EQ(Text(copy.head->name), u"name");
    EXPECT_EQ(copy.head->nameLength, 4);
    EXPECT_EQ(Text(copy.head->value), u"value");
    EXPECT_EQ(copy.head->valueLength, 5);
}

// RemoveByName on a chain a, b, c, d: a stays, the named one goes, and every
// attribute after it is a new object with the same contents.
TEST(Attribute, RemoveByNameReplacesWhatFollowsTheRemovedOne) {
    struct Case {
        const char16_t* name;
        bool reportsHead;
        const char* after;
        size_t keptObjects;  // leading attributes that stay the same objects
    } const cases[] = {
        {u"b", false, "a=1,c=3,c=4,d=5", 1},
        {u"c", false, "a=1,b=2,c=4,d=5", 2},  // only the first c goes
        {u"d", false, "a=1,b=2,c=3,c=4", 4},
        {u"a", true, "a=1,b=2,c=3,c=4,d=5", 5},
        {u"x", false, "a=1,b=2,c=3,c=4,d=5", 5},
        {u"B", false, "a=1,b=2,c=3,c=4,d=5", 5},
        {nullptr, false, "a=1,b=2,c=3,c=4,d=5", 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(rzxml_test::Narrow(k.name));
        Chain c(MakeChain({{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}, {u"c", u"4"}, {u"d", u"5"}}));
        std::vector<const RZXMLAttribute*> before = ChainObjects(c.head);
        EXPECT_EQ(rzxml::RemoveByName(c.head, k.name), k.reportsHead);
        EXPECT_EQ(DescribeChain(c.head), k.after);
        std::vector<const RZXMLAttribute*> after = ChainObjects(c.head);
        std::set<const RZXMLAttribute*> old(before.begin(), before.end());
        for (size_t i = 0; i < after.size(); ++i) {
            if (i < k.keptObjects) {
                EXPECT_EQ(after[i], before[i]) << i;
            } else {
                EXPECT_EQ(old.count(after[i]), 0u) << i;
            }
        }
    }
}

TEST(Attribute, ReleasingTheHeadReleasesTheChain) {
    // LeakSanitizer reports the two successors if they outlive the head.
    DeleteRZXMLAttribute(MakeChain({{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}}));
}

}  // namespace
