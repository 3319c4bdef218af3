// The tag: its name and flag, the attribute chain by index and by name,
// removal by name and the deep copy.
#include <gtest/gtest.h>

#include <limits.h>

#include <set>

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

using Tag = rzxml_model_test::Owned<RZXMLTag>;

// Builds the tag through its own calls. The chain from MakeChain becomes the tag's property, and
// the caller owns the tag, through Tag or by calling DeleteRZXMLTag. Without pairs nothing is
// appended, so firstAttribute stays null.
RZXMLTag* MakeTag(const char16_t* name, std::initializer_list<rzxml_model_test::Pair> pairs) {
    RZXMLTag* tag = CreateRZXMLTag();
    tag->SetName(name);
    if (pairs.size() != 0) tag->AppendAttribute(MakeChain(pairs));
    return tag;
}

TEST(Tag, NewTagAnswersNothing) {
    Tag t(CreateRZXMLTag());
    EXPECT_EQ(t->GetName(), nullptr);
    EXPECT_EQ(t->IsEmptyElement(), 0);
    EXPECT_EQ(t->GetAttributeCount(), 0);
    EXPECT_FALSE(t->HasAttribute(u"a"));
    EXPECT_FALSE(t->HasAttribute(nullptr));
    // A negative index reads the first attribute when there is one, as AttributesByIndex checks,
    // so the empty chain has to be tested on both sides of zero.
    for (int32_t index : {INT32_MIN, -1, 0, 1}) {
        EXPECT_EQ(t->GetAttributeName(index), nullptr) << index;
        EXPECT_EQ(t->GetAttributeValue(index), nullptr) << index;
    }
    EXPECT_EQ(t->GetAttributeValueByName(u"a"), nullptr);
    EXPECT_EQ(t->GetAttributeValueByName(nullptr), nullptr);
    // Success does not mean that something was removed: a name that is not found, and a null name
    // on an empty chain, also return true.
    EXPECT_TRUE(t->RemoveAttribute(u"a"));
    EXPECT_TRUE(t->RemoveAttribute(nullptr));
    EXPECT_TRUE(t->ReservedSlot());
    EXPECT_EQ(t->firstAttribute, nullptr);
}

TEST(Tag, SetNameCopiesAndNullClears) {
    Tag t(CreateRZXMLTag());
    char16_t name[] = u"item";
    t->SetName(name);
    // Changes the caller's buffer after the call. A tag that kept the pointer would now read
    // "Xtem".
    name[0] = u'X';
    EXPECT_EQ(Text(t->GetName()), u"item");
    EXPECT_EQ(t->nameLength, 4);
    // The argument is the string about to be replaced, so its text must be taken before the old
    // block is released.
    t->SetName(t->name);
    EXPECT_EQ(Text(t->name), u"item");
    t->SetName(nullptr);
    EXPECT_EQ(t->name, nullptr);
    EXPECT_EQ(t->nameLength, 0);
}

TEST(Tag, SetEmptyElementStoresTheFlagAsGiven) {
    Tag t(CreateRZXMLTag());
    // The flag is not reduced to 0 or 1: 2 and -1 must come back unchanged.
    for (int32_t flag : {1, 0, 2, -1, INT32_MAX, 0}) {
        t->SetEmptyElement(flag);
        EXPECT_EQ(t->IsEmptyElement(), flag);
        EXPECT_EQ(t->emptyElement, flag);
    }
}

TEST(Tag, AttributesByIndex) {
    Tag t(CreateRZXMLTag());
    EXPECT_TRUE(t->SetAttribute(u"id", u"1"));
    EXPECT_EQ(t->GetAttributeCount(), 1);
    // With a single attribute, index 0 and every negative index tried give the first one, while 1
    // and above lie past the end and give null.
    struct Case {
        int32_t index;
        const char16_t* name;
        const char16_t* value;
    } const one[] = {
        {0, u"id", u"1"},
        {-1, u"id", u"1"},
        {INT32_MIN, u"id", u"1"},
        {1, nullptr, nullptr},
        {INT32_MAX, nullptr, nullptr},
    };
    for (const Case& k : one) {
        EXPECT_EQ(Text(t->GetAttributeName(k.index)), Text(k.name)) << k.index;
        EXPECT_EQ(Text(t->GetAttributeValue(k.index)), Text(k.value)) << k.index;
    }
    // Setting ignores case when it looks for an existing attribute, while lookup is exact. "ID"
    // therefore overwrites the value of "id" and leaves its spelling, the count stays 1, and
    // HasAttribute still denies "ID".
    EXPECT_TRUE(t->SetAttribute(u"ID", u"2"));
    EXPECT_EQ(t->GetAttributeCount(), 1);
    EXPECT_EQ(Text(t->GetAttributeValue(0)), u"2");
    EXPECT_EQ(Text(t->GetAttributeName(0)), u"id");
    EXPECT_FALSE(t->HasAttribute(u"ID"));
    EXPECT_TRUE(t->HasAttribute(u"id"));

    // Missing parts read as null, the index still counts them.
    t->AppendAttribute(MakeChain({{nullptr, u"v"}, {u"n", nullptr}}));
    // One attribute from before plus the two appended, which keep their order at index 1 and 2.
    EXPECT_EQ(t->GetAttributeCount(), 3);
    EXPECT_EQ(t->GetAttributeName(1), nullptr);
    EXPECT_EQ(Text(t->GetAttributeValue(1)), u"v");
    EXPECT_EQ(Text(t->GetAttributeName(2)), u"n");
    EXPECT_EQ(t->GetAttributeValue(2), nullptr);
    EXPECT_EQ(t->GetAttributeName(3), nullptr);
}

TEST(Tag, SetAttributeWithANullName) {
    Tag bare(CreateRZXMLTag());
    EXPECT_TRUE(bare->SetAttribute(nullptr, u"v"));  // a tag without attributes takes it
    EXPECT_EQ(DescribeChain(bare->firstAttribute), "(null)=v");
    Tag named(MakeTag(u"t", {{u"a", u"1"}}));
    // Once the tag has a named attribute, a null name is refused and the chain stays as it was.
    EXPECT_FALSE(named->SetAttribute(nullptr, u"v"));
    EXPECT_EQ(DescribeChain(named->firstAttribute), "a=1");
    // The nameless attribute is filled by the next named set.
    EXPECT_TRUE(bare->SetAttribute(u"k", u"w"));
    // Both name and value of the existing object were overwritten; an append would have given
    // "(null)=v,k=w".
    EXPECT_EQ(DescribeChain(bare->firstAttribute), "k=w");
}

TEST(Tag, SetAttributeAppendsThroughTheChain) {
    Tag t(CreateRZXMLTag());
    // An attribute without a value still counts as present: the later set of "A" finds this one,
    // past which "b" was appended, and fills in its value instead of adding a third.
    EXPECT_TRUE(t->SetAttribute(u"a", nullptr));
    EXPECT_TRUE(t->SetAttribute(u"b", u"2"));
    EXPECT_TRUE(t->SetAttribute(u"A", u"1"));
    EXPECT_EQ(DescribeChain(t->firstAttribute), "a=1,b=2");
}

TEST(Tag, LookupsByName) {
    // The nameless attribute comes first so that each lookup has to get past a null name, and "k"
    // occurs twice to show that the first match decides.
    Tag t(MakeTag(u"t", {{nullptr, u"x"}, {u"k", nullptr}, {u"k", u"2"}, {u"m", u"3"}}));
    EXPECT_EQ(t->GetAttributeValueByName(u"k"), nullptr);  // the first k has no value
    // A null value alone cannot tell a missing attribute from one without a value; HasAttribute
    // can.
    EXPECT_TRUE(t->HasAttribute(u"k"));
    EXPECT_EQ(Text(t->GetAttributeValueByName(u"m")), u"3");
    EXPECT_EQ(t->GetAttributeValueByName(u"M"), nullptr);
    EXPECT_FALSE(t->HasAttribute(u"M"));
    // A null name does not match the nameless attribute, whose value "x" would otherwise be
    // returned. The empty name below does not match it either.
    EXPECT_EQ(t->GetAttributeValueByName(nullptr), nullptr);
    EXPECT_FALSE(t->HasAttribute(nullptr));
    EXPECT_EQ(t->GetAttributeValueByName(u""), nullptr);
}

TEST(Tag, AppendAndNewAttribute) {
    Tag t(CreateRZXMLTag());
    EXPECT_TRUE(t->AppendAttribute(nullptr));
    EXPECT_EQ(t->firstAttribute, nullptr);
    // The returned attribute is already linked into the tag, so it is filled in place and must not
    // be appended or deleted separately.
    RZXMLAttribute* first = t->NewAttribute();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(t->firstAttribute, first);
    first->SetName(u"a");
    RZXMLAttribute* chain = MakeChain({{u"b", u"2"}, {u"c", u"3"}});
    EXPECT_TRUE(t->AppendAttribute(chain));
    // The given objects themselves are linked in, not copies, so the tag now owns the whole chain.
    EXPECT_EQ(t->firstAttribute->next, chain);
    // The new attribute must go behind the end of the appended chain, not just behind its head: a,
    // b, c and this one make four.
    RZXMLAttribute* last = t->NewAttribute();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(ChainObjects(t->firstAttribute).back(), last);
    EXPECT_EQ(t->GetAttributeCount(), 4);
    EXPECT_TRUE(t->AppendAttribute(nullptr));
    EXPECT_EQ(t->GetAttributeCount(), 4);

    Tag other(CreateRZXMLTag());
    RZXMLAttribute* given = MakeChain({{u"x", u"1"}});
    EXPECT_TRUE(other->AppendAttribute(given));
    EXPECT_EQ(other->firstAttribute, given);
}

// One call removes the first attribute with exactly the name; those before it
// stay the same objects, those after it are new objects with equal contents.
TEST(Tag, RemoveAttribute) {
    struct Case {
        const char16_t* name;
        const char* after;
        size_t keptObjects;  // leading attributes that stay; the next one goes
    } const cases[] = {
        {u"b", "a=1,c=3,a=4", 1},
        {u"a", "b=2,c=3,a=4", 0},  // the head goes, only the first a
        {u"c", "a=1,b=2,a=4", 2},
        {u"x", "a=1,b=2,c=3,a=4", 4},
        {u"B", "a=1,b=2,c=3,a=4", 4},
        {u"", "a=1,b=2,c=3,a=4", 4},
        {nullptr, "", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(rzxml_test::Narrow(k.name));
        Tag t(MakeTag(u"t", {{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}, {u"a", u"4"}}));
        // Taken before the removal, as the original objects in order. For "b" the second is
        // erased, leaving a, c, a: the first must be the same object afterwards, the other two
        // must have been replaced.
        std::vector<const RZXMLAttribute*> survivors = ChainObjects(t->firstAttribute);
        if (k.name == nullptr) survivors.clear();
        // When nothing matches, keptObjects is 4, the full size, and nothing is erased. For the
        // null name, which removes every attribute, the list is already empty and 0 < 0 keeps
        // erase from running on it.
        if (k.keptObjects < survivors.size()) {
            survivors.erase(survivors.begin() + static_cast<std::ptrdiff_t>(k.keptObjects));
        }
        EXPECT_TRUE(t->RemoveAttribute(k.name));
        EXPECT_EQ(DescribeChain(t->firstAttribute), k.after);
        rzxml_model_test::ExpectKeptThenReplaced(ChainObjects(t->firstAttribute), survivors, k.keptObjects);
        EXPECT_EQ(Text(t->name), u"t");
    }
}

TEST(Tag, RemovingTheOnlyAttributeLeavesNone) {
    Tag t(MakeTag(u"t", {{u"a", u"1"}}));
    EXPECT_TRUE(t->RemoveAttribute(u"a"));
    EXPECT_EQ(t->firstAttribute, nullptr);
    EXPECT_EQ(t->GetAttributeCount(), 0);
}

// The name may be the very string that the removal frees.
TEST(Tag, RemoveAttributeByItsOwnName) {
    Tag t(MakeTag(u"t", {{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}}));
    // The name belongs to the second attribute, so it must not be read once that attribute is
    // gone.
    EXPECT_TRUE(t->RemoveAttribute(t->firstAttribute->next->name));
    EXPECT_EQ(DescribeChain(t->firstAttribute), "a=1,c=3");
    // The same at the head, where firstAttribute has to change as well.
    EXPECT_TRUE(t->RemoveAttribute(t->firstAttribute->name));
    EXPECT_EQ(DescribeChain(t->firstAttribute), "c=3");
}

TEST(Tag, CopySharesNothing) {
    // One attribute lacks a value and one a name, so the copy must carry over nulls as well as
    // strings.
    Tag source(MakeTag(u"item", {{u"a", u"1"}, {u"b", nullptr}, {nullptr, u"3"}}));
    source->SetEmptyElement(1);
    RZXMLTag* copy = Construct::CopyTag(source.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Text(copy->name), u"item");
    EXPECT_EQ(copy->nameLength, 4);
    EXPECT_EQ(copy->emptyElement, 1);
    EXPECT_EQ(DescribeChain(copy->firstAttribute), DescribeChain(source->firstAttribute));
    // Gathers the address of every object and string of the source. The missing name and value put
    // a null into the set too, which is why the checks on the copy's strings let null pass before
    // they look it up.
    std::set<const void*> sourceBlocks = {source.get(), source->name};
    for (const RZXMLAttribute* a : ChainObjects(source->firstAttribute)) {
        sourceBlocks.insert({a, a->name, a->value});
    }
    EXPECT_EQ(sourceBlocks.count(copy), 0u);
    EXPECT_EQ(sourceBlocks.count(copy->name), 0u);
    for (const RZXMLAttribute* a : ChainObjects(copy->firstAttribute)) {
        EXPECT_EQ(sourceBlocks.count(a), 0u);
        EXPECT_TRUE(a->name == nullptr || sourceBlocks.count(a->name) == 0);
        EXPECT_TRUE(a->value == nullptr || sourceBlocks.count(a->value) == 0);
    }
    // Changing, then destroying, the copy leaves the source as it was.
    copy->SetName(u"other");
    copy->SetAttribute(u"a", u"changed");
    copy->RemoveAttribute(u"b");
    copy->SetEmptyElement(0);
    // The copy goes first, so a block shared with the source would be read after its release in
    // the checks below.
    DeleteRZXMLTag(copy);
    EXPECT_EQ(Text(source->name), u"item");
    EXPECT_EQ(source->emptyElement, 1);
    EXPECT_EQ(DescribeChain(source->firstAttribute), "a=1,b=(null),(null)=3");
}

// Like SetName, the copy counts the name anew: a length member that
// disagrees with the string is neither trusted nor carried over.
TEST(Tag, CopyMeasuresTheNameAnew) {
    // The real length is 4. Trusting 1 would cut the name to "i", and trusting 40 would read past
    // the end of the string.
    for (int32_t wrongLength : {1, 40}) {
        Tag source(MakeTag(u"item", {}));
        source->nameLength = wrongLength;
        Tag copy(Construct::CopyTag(source.get()));
        ASSERT_NE(copy.get(), nullptr);
        EXPECT_EQ(Text(copy->name), u"item");
        EXPECT_EQ(copy->nameLength, 4);
    }
}

TEST(Tag, CopyOfNothingIsAnEmptyTag) {
    // A null source gives a new tag that the caller must release, not a null result.
    Tag copy(Construct::CopyTag(nullptr));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(copy->name, nullptr);
    EXPECT_EQ(copy->firstAttribute, nullptr);
    EXPECT_EQ(copy->emptyElement, 0);
}

// Two attributes, so that a release stopping at the head of the chain would leave the second
// behind.
TEST(Tag, ReleasingATagReleasesItsChain) {
    DeleteRZXMLTag(MakeTag(u"t", {{u"a", u"1"}, {u"b", u"2"}}));  // the leak check watches
}

}  // namespace
