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

using Chain = rzxml_model_test::Owned<RZXMLAttribute>;

// The two attributes cover both kinds of value: v, with length 1, and a null value, whose length
// member must be 0. The description writes null as (null).
TEST(Attribute, GettersReturnTheMembers) {
    Chain c(MakeChain({{u"n", u"v"}, {u"m", nullptr}}));
    RZXMLAttribute* a = c.get();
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
    // The call must leave the chain as it was built, which the description on the next line checks
    // for both attributes.
    a->ReservedSlot();
    EXPECT_EQ(DescribeChain(a), "n=v,m=(null)");
}

TEST(Attribute, SettersCopyAndNullClears) {
    Chain c(CreateRZXMLAttribute());
    RZXMLAttribute* a = c.get();
    char16_t name[] = u"name";
    char16_t value[] = u"a longer value";
    a->SetName(name);
    a->SetValue(value);
    // Writing over the caller's buffers after the calls shows that the attribute keeps its own
    // strings: had it stored the pointers, both texts below would begin with X.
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
    // Empty and null are different states with the same length. An empty name is a string of its
    // own with length 0, while null drops the string and leaves a null member, also with length 0.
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
    c.get()->SetName(c.get()->name);
    c.get()->SetValue(c.get()->value);
    EXPECT_EQ(DescribeChain(c.get()), "self=same");
    // The name finds the very attribute it belongs to, so the matching branch of SetAttribute is
    // given a value that points at the string it is about to replace.
    EXPECT_TRUE(c.get()->SetAttribute(c.get()->name, c.get()->value));
    EXPECT_EQ(DescribeChain(c.get()), "self=same");
}

// A new attribute has a null name, so the call takes it over instead of adding a second one behind
// it: the chain reads id=1, not (null)=(null),id=1.
TEST(Attribute, SetAttributeFillsAnEmptyAttribute) {
    Chain c(CreateRZXMLAttribute());
    EXPECT_TRUE(c.get()->SetAttribute(u"id", u"1"));
    EXPECT_EQ(DescribeChain(c.get()), "id=1");
    EXPECT_EQ(c.get()->nameLength, 2);
    EXPECT_EQ(c.get()->valueLength, 1);
}

TEST(Attribute, SetAttributeAppendsOrMatchesIgnoringAsciiCase) {
    Chain c(MakeChain({{u"id", u"1"}}));
    const RZXMLAttribute* head = c.get();
    EXPECT_TRUE(c.get()->SetAttribute(u"size", u"2"));
    EXPECT_EQ(DescribeChain(c.get()), "id=1,size=2");
    EXPECT_TRUE(c.get()->SetAttribute(u"ID", u"3"));
    EXPECT_EQ(DescribeChain(c.get()), "id=3,size=2");  // the name keeps its small letters
    EXPECT_EQ(c.get(), head);
    // Setting ignores case but looking up does not. The call with ID changed the value of id and
    // left its name alone, so ID is still not found while id gives 3.
    EXPECT_FALSE(c.get()->HasAttribute(u"ID"));
    EXPECT_EQ(Text(c.get()->GetValueByName(u"id")), u"3");
    // A null value for a matching name is stored as null. The attribute stays in the chain, so
    // this is not a way to remove it.
    EXPECT_TRUE(c.get()->SetAttribute(u"SIZE", nullptr));
    EXPECT_EQ(DescribeChain(c.get()), "id=3,size=(null)");
    EXPECT_EQ(c.get()->next->valueLength, 0);
}

// Only A to Z fold onto a to z.
TEST(Attribute, SetAttributeFoldsOnlyAsciiLetters) {
    // The pairs [ and {, @ and `, and the accented and Greek letters differ by 0x20, just as A and
    // a do. Folding by that bit without checking for A to Z would wrongly match them. The x and xx
    // pairs, tried both ways round, catch a comparison that stops at the end of the shorter name.
    struct Case {
        const char16_t* existing;
        const char16_t* given;
        bool matches;
    } const cases[] = {
        {u"id", u"ID", true},          {u"Id", u"iD", true},  {u"a-b_c", u"A-B_C", true}, {u"x", u"xx", false},
        {u"xx", u"x", false},          {u"a[", u"A{", false}, {u"@", u"`", false},        {u"\u00E9", u"\u00C9", false},
        {u"\u03B1", u"\u0391", false}, {u"", u"", true},
    };
    for (const Case& k : cases) {
        Chain c(MakeChain({{k.existing, u"old"}}));
        EXPECT_TRUE(c.get()->SetAttribute(k.given, u"new"));
        int32_t count = static_cast<int32_t>(ChainObjects(c.get()).size());
        // A match reuses the one attribute and gives it the new value. Otherwise a second
        // attribute is appended and the head keeps the old value.
        EXPECT_EQ(count, k.matches ? 1 : 2) << rzxml_test::Narrow(k.given);
        EXPECT_EQ(Text(c.get()->value), k.matches ? u"new" : u"old");
    }
}

// The nameless head comes before the existing x, so it is filled first and the chain ends up with
// two attributes named x. A lookup stops at the first, so it gives 2 and the older 1 stays hidden
// behind it.
TEST(Attribute, SetAttributeFillsTheFirstNamelessAttribute) {
    Chain c(MakeChain({{nullptr, u"stale"}, {u"x", u"1"}}));
    EXPECT_TRUE(c.get()->SetAttribute(u"x", u"2"));
    EXPECT_EQ(DescribeChain(c.get()), "x=2,x=1");
    EXPECT_EQ(Text(c.get()->GetValueByName(u"x")), u"2");

    Chain d(MakeChain({{nullptr, u"stale"}}));
    EXPECT_TRUE(d.get()->SetAttribute(u"y", nullptr));  // takes both, the null value too
    EXPECT_EQ(DescribeChain(d.get()), "y=(null)");
    EXPECT_EQ(d.get()->valueLength, 0);
}

// A null name is refused even when a nameless attribute is there to be filled, and the chain is
// left unchanged.
TEST(Attribute, SetAttributeRefusesANullName) {
    Chain c(MakeChain({{nullptr, nullptr}, {u"a", u"1"}}));
    EXPECT_FALSE(c.get()->SetAttribute(nullptr, u"v"));
    EXPECT_EQ(DescribeChain(c.get()), "(null)=(null),a=1");
    Chain e(CreateRZXMLAttribute());
    EXPECT_FALSE(e.get()->SetAttribute(nullptr, u"v"));
    EXPECT_EQ(DescribeChain(e.get()), "(null)=(null)");
}

// Any attribute serves as the head of the chain that follows it.
TEST(Attribute, OperationsStartWhereTheyAreCalled) {
    Chain c(MakeChain({{u"a", u"1"}, {u"b", u"2"}}));
    RZXMLAttribute* second = c.get()->next;
    EXPECT_EQ(second->GetValueByName(u"a"), nullptr);
    EXPECT_FALSE(second->HasAttribute(u"a"));
    EXPECT_TRUE(second->SetAttribute(u"A", u"3"));  // a is behind: appended
    // The chain now holds both a and A, which a SetAttribute call on the head would have treated
    // as the same name.
    EXPECT_EQ(DescribeChain(c.get()), "a=1,b=2,A=3");
}

TEST(Attribute, LookupsMatchExactlyAndStopAtTheFirstMatch) {
    Chain c(MakeChain({{nullptr, u"nameless"}, {u"", u"empty"}, {u"k", nullptr}, {u"k", u"later"}}));
    // A null result has two meanings: the attribute has no value, as here, or there is no such
    // attribute, as with K below. HasAttribute tells them apart. The later k is not used as a
    // substitute for the missing value.
    EXPECT_EQ(c.get()->GetValueByName(u"k"), nullptr);  // the first k has no value
    EXPECT_TRUE(c.get()->HasAttribute(u"k"));
    EXPECT_FALSE(c.get()->HasAttribute(u"K"));
    EXPECT_EQ(c.get()->GetValueByName(u"K"), nullptr);
    EXPECT_EQ(Text(c.get()->GetValueByName(u"")), u"empty");  // nameless never matches
    EXPECT_FALSE(c.get()->HasAttribute(nullptr));
    EXPECT_EQ(c.get()->GetValueByName(nullptr), nullptr);
    EXPECT_FALSE(c.get()->HasAttribute(u"missing"));
    EXPECT_EQ(c.get()->GetValueByName(u"missing"), nullptr);
}

TEST(Attribute, AppendAndNewAttributeGoToTheEnd) {
    Chain c(MakeChain({{u"a", u"1"}}));
    // Appending nothing counts as success and changes nothing.
    EXPECT_TRUE(c.get()->AppendAttribute(nullptr));
    EXPECT_EQ(DescribeChain(c.get()), "a=1");
    // The whole chain is linked in, not just its first attribute. It belongs to c from here on, so
    // the test does not release it separately.
    EXPECT_TRUE(c.get()->AppendAttribute(MakeChain({{u"b", u"2"}, {u"c", u"3"}})));
    EXPECT_EQ(DescribeChain(c.get()), "a=1,b=2,c=3");
    RZXMLAttribute* added = c.get()->next->NewAttribute();  // from the middle: still the end
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(ChainObjects(c.get()).back(), added);
    EXPECT_EQ(added->name, nullptr);
    EXPECT_EQ(added->value, nullptr);
    EXPECT_EQ(added->next, nullptr);
}

TEST(Attribute, CopyOfAChainSharesNothing) {
    Chain source(MakeChain({{u"a", u"1"}, {nullptr, u"2"}, {u"c", nullptr}}));
    Chain copy(Construct::CopyChain(source.get()));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(DescribeChain(copy.get()), DescribeChain(source.get()));
    // The null name and null value in the source put a null pointer into this set as well, which
    // is why the checks on the copy let null members pass before they look for a shared address.
    std::set<const void*> seen;
    for (const RZXMLAttribute* a = source.get(); a != nullptr; a = a->next) {
        seen.insert({a, a->name, a->value});
    }
    for (const RZXMLAttribute* a = copy.get(); a != nullptr; a = a->next) {
        EXPECT_EQ(seen.count(a), 0u);
        EXPECT_TRUE(a->name == nullptr || seen.count(a->name) == 0);
        EXPECT_TRUE(a->value == nullptr || seen.count(a->value) == 0);
    }
    // One change at the head and one at the last attribute of the copy; neither may show in the
    // source.
    copy.get()->SetValue(u"changed");
    copy.get()->next->next->SetName(u"z");
    EXPECT_EQ(DescribeChain(source.get()), "a=1,(null)=2,c=(null)");
    EXPECT_EQ(Construct::CopyChain(nullptr), nullptr);
}

// The copy counts each string anew instead of trusting the length members.
TEST(Attribute, CopyMeasuresStringsAnew) {
    Chain source(MakeChain({{u"name", u"value"}}));
    // Both lengths are made too small by hand. A copy that relied on them would hold n and va
    // instead of name and value.
    source.get()->nameLength = 1;
    source.get()->valueLength = 2;
    Chain copy(Construct::CopyChain(source.get()));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(Text(copy.get()->name), u"name");
    EXPECT_EQ(copy.get()->nameLength, 4);
    EXPECT_EQ(Text(copy.get()->value), u"value");
    EXPECT_EQ(copy.get()->valueLength, 5);
}

// HeadHasNameOrRemoveLater on a chain a, b, c, c, d: a stays, the named one goes, and every
// attribute after it is a new object with the same contents.
TEST(Attribute, RemoveByNameReplacesWhatFollowsTheRemovedOne) {
    struct Case {
        const char16_t* name;
        bool reportsHead;
        const char* after;
        size_t keptObjects;  // leading attributes that stay the same objects; the next one goes
    } const cases[] = {
        {u"b", false, "a=1,c=3,c=4,d=5", 1},        {u"c", false, "a=1,b=2,c=4,d=5", 2},  // only the first c goes
        {u"d", false, "a=1,b=2,c=3,c=4", 4},        {u"a", true, "a=1,b=2,c=3,c=4,d=5", 5},
        {u"x", false, "a=1,b=2,c=3,c=4,d=5", 5},    {u"B", false, "a=1,b=2,c=3,c=4,d=5", 5},
        {nullptr, false, "a=1,b=2,c=3,c=4,d=5", 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(rzxml_test::Narrow(k.name));
        Chain c(MakeChain({{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}, {u"c", u"4"}, {u"d", u"5"}}));
        // Collected before the call, because the call puts new objects in place of the ones behind
        // the removed attribute.
        std::vector<const RZXMLAttribute*> survivors = ChainObjects(c.get());
        // Drops the removed attribute from the expected list: for b, index 1 goes and a, c, c, d
        // remain, with only a kept as the same object. When nothing is removed keptObjects is 5,
        // the size of the list, and there is no element to erase. A match at the head is only
        // reported, with true, and the head stays in the chain.
        if (!k.reportsHead && k.keptObjects < survivors.size()) {
            survivors.erase(survivors.begin() + static_cast<std::ptrdiff_t>(k.keptObjects));
        }
        EXPECT_EQ(rzxml::HeadHasNameOrRemoveLater(c.get(), k.name), k.reportsHead);
        EXPECT_EQ(DescribeChain(c.get()), k.after);
        rzxml_model_test::ExpectKeptThenReplaced(ChainObjects(c.get()), survivors, k.keptObjects);
    }
}

// Since a release carries on through next, an attribute taken out of a chain must be unlinked from
// its followers before it is deleted alone.
TEST(Attribute, ReleasingTheHeadReleasesTheChain) {
    // The leak check fails the test if the two successors outlive the head.
    DeleteRZXMLAttribute(MakeChain({{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}}));
}

}  // namespace
