// The element: children by index, parent links, attribute queries through
// the tag, body text, insertion and removal of children (the deep copy of
// CreateRZXMLElement: element_copy_test.cpp).
#include <gtest/gtest.h>

#include <limits.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "model/child_array.h"
#include "model/construct.h"
#include "model_helpers.h"
#include "rzxml.h"
#include "support/tree_check.h"
#include "support/wide.h"

namespace {

using rzxml::detail::Construct;
using rzxml_model_test::Children;
using rzxml_model_test::MakeChain;
using rzxml_model_test::OwnedBlocks;
using rzxml_test::AddChild;
using rzxml_test::CheckTree;
using rzxml_test::Describe;
using rzxml_test::MakeElement;
using rzxml_test::Text;

using Root = rzxml_model_test::Owned<RZXMLElement>;

// A root r whose children are given by kind: "~" has no tag, "?" has a tag
// without a name, anything else is a tag name.
RZXMLElement* MakeParent(std::initializer_list<const char16_t*> kinds) {
    RZXMLElement* root = MakeElement(u"r");
    for (const char16_t* kind : kinds) {
        std::u16string k = kind;
        if (k == u"~") {
            root->AppendChildCopy(nullptr);
        } else {
            AddChild(root, k == u"?" ? nullptr : kind);
        }
    }
    return root;
}

// How deep element lies, along its parent links.
int Depth(const RZXMLElement* element) {
    int depth = 0;
    for (; element->parent != nullptr; element = element->parent) ++depth;
    return depth;
}

TEST(Element, NewElementAnswersNothing) {
    Root e(CreateRZXMLElement(nullptr));
    EXPECT_EQ(e->GetTagName(), nullptr);
    EXPECT_EQ(e->GetChildCount(), 0);
    EXPECT_EQ(e->GetChild(0), nullptr);
    EXPECT_EQ(e->GetChild(-1), nullptr);
    EXPECT_EQ(e->GetParent(), nullptr);
    EXPECT_EQ(e->GetAttributeName(0), nullptr);
    EXPECT_EQ(e->GetAttributeValue(0), nullptr);
    EXPECT_EQ(e->GetAttributeValueByName(u"a"), nullptr);
    EXPECT_FALSE(e->HasAttribute(u"a"));
    EXPECT_TRUE(e->RemoveChildren(u"a"));
    EXPECT_TRUE(e->RemoveChildren(nullptr));
    EXPECT_FALSE(e->RemoveChild(0));
    EXPECT_EQ(Describe(e.get()), "~");
    EXPECT_EQ(e->children, nullptr);
    EXPECT_EQ(e->childCount, 0);
}

TEST(Element, TagNameComesFromTheTag) {
    Root e(CreateRZXMLElement(nullptr));
    e->tag = CreateRZXMLTag();  // hosts give elements their tags in place
    EXPECT_EQ(e->GetTagName(), nullptr);
    e->tag->SetName(u"item");
    EXPECT_EQ(e->GetTagName(), e->tag->name);
    EXPECT_EQ(Text(e->GetTagName()), u"item");
}

TEST(Element, AttributeQueriesGoThroughTheTag) {
    Root e(MakeElement(u"e"));
    EXPECT_EQ(e->GetAttributeName(0), nullptr);  // a tag without attributes
    EXPECT_FALSE(e->HasAttribute(u"a"));
    e->tag->AppendAttribute(MakeChain({{u"a", u"1"}, {u"b", nullptr}}));
    struct Case {
        int32_t index;
        const char16_t* name;
        const char16_t* value;
    } const cases[] = {
        {0, u"a", u"1"},
        {1, u"b", nullptr},
        {2, nullptr, nullptr},
        {-1, nullptr, nullptr},  // unlike the tag, a negative index finds nothing
        {INT32_MIN, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Text(e->GetAttributeName(k.index)), Text(k.name)) << k.index;
        EXPECT_EQ(Text(e->GetAttributeValue(k.index)), Text(k.value)) << k.index;
    }
    EXPECT_EQ(Text(e->GetAttributeValueByName(u"a")), u"1");
    EXPECT_EQ(e->GetAttributeValueByName(u"A"), nullptr);
    EXPECT_EQ(e->GetAttributeValueByName(nullptr), nullptr);
    EXPECT_TRUE(e->HasAttribute(u"b"));
    EXPECT_FALSE(e->HasAttribute(u"B"));
    EXPECT_FALSE(e->HasAttribute(nullptr));
}

TEST(Element, SetBodyText) {
    Root e(CreateRZXMLElement(nullptr));
    char16_t text[] = u"some text";
    e->SetBodyText(text);
    text[0] = u'X';
    EXPECT_EQ(Text(e->bodyText), u"some text");
    EXPECT_EQ(e->bodyTextLength, 9);
    e->SetBodyText(e->bodyText);
    EXPECT_EQ(Text(e->bodyText), u"some text");
    e->SetBodyText(u"");
    ASSERT_NE(e->bodyText, nullptr);
    EXPECT_EQ(e->bodyTextLength, 0);
    e->SetBodyText(nullptr);
    EXPECT_EQ(e->bodyText, nullptr);
    EXPECT_EQ(e->bodyTextLength, 0);
    e->SetBodyText(nullptr);
    EXPECT_EQ(e->bodyText, nullptr);
}

TEST(Element, AppendChildTakesTheVeryElement) {
    Root e(MakeElement(u"r"));
    RZXMLElement* first = MakeElement(u"a");
    RZXMLElement* second = CreateRZXMLElement(nullptr);
    EXPECT_TRUE(e->AppendChild(first));
    EXPECT_TRUE(e->AppendChild(second));
    EXPECT_EQ(e->GetChildCount(), 2);
    EXPECT_EQ(e->GetChild(0), first);
    EXPECT_EQ(e->GetChild(1), second);
    EXPECT_EQ(e->children[1], second);
    EXPECT_EQ(second->GetParent(), e.get());
    EXPECT_EQ(first->GetParent(), e.get());
    EXPECT_EQ(e->GetChild(2), nullptr);
    EXPECT_EQ(e->GetChild(-1), nullptr);
    EXPECT_EQ(e->GetChild(INT32_MAX), nullptr);
    EXPECT_FALSE(e->AppendChild(nullptr));
    EXPECT_EQ(e->GetChildCount(), 2);
    EXPECT_EQ(CheckTree(e.get()), "");
}

TEST(Element, AppendChildCopyOfNothingIsAnElementWithoutATag) {
    Root e(MakeElement(u"r"));
    RZXMLElement* added = e->AppendChildCopy(nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(e->GetChild(0), added);
    EXPECT_EQ(added->GetParent(), e.get());
    EXPECT_EQ(added->tag, nullptr);
    EXPECT_EQ(added->childCount, 0);
    EXPECT_EQ(added->bodyText, nullptr);
}

TEST(Element, AppendChildCopyCopiesAndTheCallerKeepsTheSource) {
    Root e(MakeElement(u"r"));
    Root source(MakeElement(u"s"));
    AddChild(source.get(), u"inner");
    RZXMLElement* added = e->AppendChildCopy(source.get());
    ASSERT_NE(added, nullptr);
    EXPECT_NE(added, source.get());
    EXPECT_EQ(added->parent, e.get());
    EXPECT_EQ(source->parent, nullptr);
    EXPECT_EQ(Describe(e.get()), "r(s(inner))");
    // Appending an element to itself copies it as it was before the call.
    RZXMLElement* self = e->AppendChildCopy(e.get());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(Describe(e.get()), "r(s(inner),r(s(inner)))");
    EXPECT_EQ(CheckTree(e.get()), "");
}

TEST(Element, InsertChildCopyClampsTheIndex) {
    struct Case {
        int32_t index;
        int32_t position;
    } const cases[] = {
        {INT32_MIN, 0}, {-5, 0}, {-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {99, 2}, {INT32_MAX, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        Root e(MakeParent({u"a", u"b"}));
        RZXMLElement* a = e->children[0];
        RZXMLElement* b = e->children[1];
        Root source(MakeElement(u"n"));
        EXPECT_TRUE(e->InsertChildCopy(k.index, source.get()));
        ASSERT_EQ(e->childCount, 3);
        RZXMLElement* inserted = e->children[k.position];
        EXPECT_EQ(Text(inserted->GetTagName()), u"n");
        EXPECT_NE(inserted, source.get());
        EXPECT_EQ(inserted->parent, e.get());
        std::vector<RZXMLElement*> rest = Children(e.get());
        rest.erase(rest.begin() + k.position);
        EXPECT_EQ(rest, (std::vector<RZXMLElement*>{a, b}));  // the same objects, in order
        EXPECT_EQ(CheckTree(e.get()), "");
    }
}

TEST(Element, InsertChildCopyOfNothingInsertsAnElementWithoutATag) {
    Root e(MakeParent({u"a"}));
    EXPECT_TRUE(e->InsertChildCopy(0, nullptr));
    EXPECT_EQ(Describe(e.get()), "r(~,a)");
    EXPECT_EQ(e->children[0]->parent, e.get());
}

TEST(Element, InsertChildCopyOfItselfCopiesTheTreeAsItWas) {
    Root e(MakeParent({u"a", u"b"}));
    EXPECT_TRUE(e->InsertChildCopy(1, e.get()));
    EXPECT_EQ(Describe(e.get()), "r(a,r(a,b),b)");
    EXPECT_EQ(CheckTree(e.get()), "");
    // An ancestor inserted below itself, too.
    RZXMLElement* b = e->children[2];
    EXPECT_TRUE(b->InsertChildCopy(0, e.get()));
    EXPECT_EQ(Describe(e.get()), "r(a,r(a,b),b(r(a,r(a,b),b)))");
    EXPECT_EQ(CheckTree(e.get()), "");
}

// RemoveChildren over a table of child lists. Children before the first
// removed position stay the same objects; every survivor after it is a new
// object, a copy that keeps its parent and depth.
TEST(Element, RemoveChildren) {
    struct Case {
        std::initializer_list<const char16_t*> kinds;
        const char16_t* name;
        const char* after;
        size_t keptObjects;
    } const cases[] = {
        {{u"x", u"y", u"x"}, u"x", "r(y)", 0},
        {{u"x", u"y", u"x"}, u"X", "r(x,y,x)", 3},
        {{u"x", u"y", u"x"}, u"z", "r(x,y,x)", 3},
        {{u"x", u"~", u"y"}, nullptr, "r(?)", 0},  // the moved tagless child gains an empty tag
        {{u"~", u"x", u"?"}, nullptr, "r(~,?)", 1},
        {{u"a", u"b", u"c"}, u"c", "r(a,b)", 2},
        {{u"a", u"b", u"c"}, u"b", "r(a,c)", 1},
        {{u"a", u"a", u"a"}, u"a", "r", 0},
        {{u"a", u"b"}, nullptr, "r", 0},
        {{u"~", u"?"}, nullptr, "r(~,?)", 2},  // nothing named: nothing changes
        {{u"~", u"?"}, u"", "r(~,?)", 2},
        {{u"", u"?"}, u"", "r(?)", 0},  // an empty name is a name
        {{u"", u"?"}, nullptr, "r(?)", 0},
        {{u"a", u"b", u"a", u"c", u"a"}, u"a", "r(b,c)", 0},
    };
    for (const Case& k : cases) {
        Root e(MakeParent(k.kinds));
        std::string trace = Describe(e.get()) + " without " + rzxml_test::Narrow(k.name);
        SCOPED_TRACE(trace);
        // The survivors as they were, found by the removal rule.
        std::vector<RZXMLElement*> survivors;
        for (RZXMLElement* child : Children(e.get())) {
            const WideChar* childName = child->GetTagName();
            bool removed = childName != nullptr && (k.name == nullptr || std::u16string(childName) == k.name);
            if (!removed) survivors.push_back(child);
        }
        EXPECT_TRUE(e->RemoveChildren(k.name));
        EXPECT_EQ(Describe(e.get()), k.after);
        EXPECT_EQ(CheckTree(e.get()), "");
        rzxml_model_test::ExpectKeptThenReplaced(Children(e.get()), survivors, k.keptObjects);
        for (RZXMLElement* child : Children(e.get())) {
            EXPECT_EQ(child->GetParent(), e.get());
            EXPECT_EQ(Depth(child), 1);
        }
    }
}

TEST(Element, RemoveChildrenByAChildsOwnName) {
    Root e(MakeParent({u"x", u"y", u"x"}));
    EXPECT_TRUE(e->RemoveChildren(e->children[0]->tag->name));  // freed by the removal
    EXPECT_EQ(Describe(e.get()), "r(y)");
}

TEST(Element, RemoveChild) {
    struct Case {
        std::initializer_list<const char16_t*> kinds;
        int32_t index;
        bool result;
        const char* after;
        size_t keptObjects;
    } const cases[] = {
        {{u"a", u"b", u"c"}, 0, true, "r(b,c)", 0},
        {{u"a", u"b", u"c"}, 1, true, "r(a,c)", 1},
        {{u"a", u"b", u"c"}, 2, true, "r(a,b)", 2},
        {{u"a", u"b", u"c"}, 3, false, "r(a,b,c)", 3},
        {{u"a", u"b", u"c"}, -1, false, "r(a,b,c)", 3},
        {{u"a", u"b", u"c"}, INT32_MIN, false, "r(a,b,c)", 3},
        {{u"~", u"a"}, 0, true, "r(a)", 0},  // whatever its tag
        {{u"a", u"~"}, 0, true, "r(?)", 0},  // the moved tagless child gains an empty tag
        {{u"a"}, 0, true, "r", 0},
        {{}, 0, false, "r", 0},
    };
    for (const Case& k : cases) {
        Root e(MakeParent(k.kinds));
        std::string trace = Describe(e.get()) + " at " + std::to_string(k.index);
        SCOPED_TRACE(trace);
        std::vector<RZXMLElement*> survivors = Children(e.get());
        if (k.result) survivors.erase(survivors.begin() + k.index);
        EXPECT_EQ(e->RemoveChild(k.index), k.result);
        EXPECT_EQ(Describe(e.get()), k.after);
        EXPECT_EQ(CheckTree(e.get()), "");
        rzxml_model_test::ExpectKeptThenReplaced(Children(e.get()), survivors, k.keptObjects);
    }
}

// A child that moves is copied with its whole subtree: new objects all the
// way down, parent links within the copy, contents unchanged.
TEST(Element, MovedChildrenAreCopiedWithTheirSubtrees) {
    Root e(MakeParent({u"a", u"b"}));
    RZXMLElement* b = e->children[1];
    b->SetBodyText(u"text");
    b->tag->SetAttribute(u"k", u"v");
    RZXMLElement* c = AddChild(b, u"c");
    AddChild(c, u"d")->AppendChildCopy(nullptr);
    std::vector<const void*> oldBlocks = OwnedBlocks(b);
    EXPECT_TRUE(e->RemoveChild(0));
    RZXMLElement* moved = e->children[0];
    EXPECT_EQ(Describe(moved), "b[k=v]{text}(c(d(?)))");
    EXPECT_EQ(CheckTree(e.get()), "");
    std::vector<const void*> newBlocks = OwnedBlocks(moved);
    std::set<const void*> old(oldBlocks.begin(), oldBlocks.end());
    for (const void* block : newBlocks) EXPECT_EQ(old.count(block), 0u);
    EXPECT_EQ(Depth(moved->children[0]->children[0]->children[0]), 4);
}

TEST(Element, DestroyingARootDestroysEveryDescendant) {
    // The leak check fails the test if anything survives, tagless elements
    // included.
    RZXMLElement* root = MakeParent({u"a", u"~", u"?"});
    root->children[1]->AppendChildCopy(nullptr)->AppendChildCopy(nullptr)->SetBodyText(u"t");
    root->children[0]->tag->SetAttribute(u"k", u"v");
    DeleteRZXMLElement(root);
}

// The release of a child whose subtree holds, in a slot a host wrote, the
// child's own parent: the parent is not the child's to release, and stays
// whole, with the child emptied in its slot.
TEST(Element, ReleaseOfAChildLeavesAnAncestorThatASlotBelowHolds) {
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    ASSERT_TRUE(root->Parse(u"<r><c><d><e/></d><f/></c></r>", &position, -1));
    RZXMLElement* c = root->children[0];
    RZXMLElement* d = c->children[0];
    RZXMLElement* e = d->children[0];
    d->children[0] = root;
    {
        rzxml::Reclaimer reclaimer;
        Construct::ReleaseContents(*c, reclaimer);
    }
    ASSERT_EQ(root->childCount, 1);
    EXPECT_EQ(root->children[0], c);
    EXPECT_EQ(c->childCount, 0);
    EXPECT_EQ(rzxml_test::Narrow(root->tag->name), "r");
    e->parent = nullptr;
    DeleteRZXMLElement(e);
    DeleteRZXMLElement(root);
}

// Release goes down in document order and lets an element go as soon as
// it enters the element's last child, which then climbs back by the
// element's link: chains of last children below siblings, under a root
// that is itself a child, with parent links and index hints a host broke.
// The leak check fails the test for any block left, and the sanitizers
// for any block read after it went.
TEST(Element, ReleaseFindsItsWayBackAfterChainsOfLastChildren) {
    enum class Mischief { None, NoParentLinks, StaleHints, EmptyLastSlots };
    const char16_t* const documents[] = {
        u"<r/>",
        u"<r><a/></r>",
        u"<r><a><b><c/></b></a></r>",
        u"<r><a><b><c/></b><d/></a><e><f><g/><h><i/></h></f></e></r>",
        u"<r><a><b/><c/><d/></a><e/><f><g><h/><i/></g></f><j/></r>",
        u"<r>x<a>y<b z='1'>w<c/></b></a><d><e/></d></r>",
    };
    for (Mischief mischief :
         {Mischief::None, Mischief::NoParentLinks, Mischief::StaleHints, Mischief::EmptyLastSlots}) {
        for (const char16_t* document : documents) {
            for (bool asChild : {false, true}) {
                SCOPED_TRACE(rzxml_test::Narrow(document) + " mischief " + std::to_string(static_cast<int>(mischief)) +
                             (asChild ? " as a child" : ""));
                RZXMLElement* holder = MakeElement(u"holder");
                RZXMLElement* parsed = CreateRZXMLElement(nullptr);
                int32_t position = 0;
                ASSERT_TRUE(parsed->Parse(document, &position, -1));
                std::vector<RZXMLElement*> all;
                std::vector<RZXMLElement*> pending{parsed};
                while (!pending.empty()) {
                    RZXMLElement* e = pending.back();
                    pending.pop_back();
                    all.push_back(e);
                    for (int32_t i = 0; i < e->childCount; ++i) pending.push_back(e->children[i]);
                }
                for (RZXMLElement* e : all) {
                    if (e == parsed) continue;
                    if (mischief == Mischief::NoParentLinks) e->parent = nullptr;
                    if (mischief == Mischief::StaleHints) Construct::IndexInParent(*e) = 7;
                }
                if (mischief == Mischief::EmptyLastSlots) {
                    // Each element's last child moves to a new root of its
                    // own, which leaves a null slot at the end of the array.
                    std::vector<RZXMLElement*> moved;
                    for (RZXMLElement* e : all) {
                        if (e->childCount < 2) continue;
                        moved.push_back(e->children[e->childCount - 1]);
                        e->children[e->childCount - 1] = nullptr;
                        moved.back()->parent = nullptr;
                    }
                    for (RZXMLElement* e : moved) DeleteRZXMLElement(e);
                }
                if (asChild) {
                    ASSERT_TRUE(holder->AppendChild(parsed));
                    ASSERT_TRUE(AddChild(holder, u"after") != nullptr);
                    EXPECT_TRUE(holder->RemoveChild(0));
                    ASSERT_EQ(holder->childCount, 1);
                    EXPECT_EQ(Text(holder->children[0]->tag->name), u"after");
                    EXPECT_EQ(CheckTree(holder), "");
                } else {
                    DeleteRZXMLElement(parsed);
                }
                DeleteRZXMLElement(holder);
            }
        }
    }
}

// The array keeps spare room behind childCount and grows geometrically, so
// appending n children reallocates it O(log n) times.
TEST(Element, ChildArrayGrowsGeometrically) {
    const int32_t n = 100000;
    Root e(CreateRZXMLElement(nullptr));
    std::vector<RZXMLElement*> made(n);
    for (RZXMLElement*& child : made) child = CreateRZXMLElement(nullptr);
    std::set<int32_t> capacities;
    RZXMLElement** lastArray = nullptr;
    int moves = 0;
    for (RZXMLElement* child : made) {
        ASSERT_TRUE(e->AppendChild(child));
        if (e->children != lastArray) ++moves;
        lastArray = e->children;
        int32_t capacity = rzxml::ChildCapacity(*e.get());
        ASSERT_GE(capacity, e->childCount);
        capacities.insert(capacity);
    }
    EXPECT_LE(capacities.size(), 20u);
    EXPECT_LE(moves, 20);
    // Removing from the end gives the room back and ends with no array.
    while (e->childCount > 1) ASSERT_TRUE(e->RemoveChild(e->childCount - 1));
    EXPECT_LE(rzxml::ChildCapacity(*e.get()), 4);
    EXPECT_EQ(e->children[0], made[0]);
    ASSERT_TRUE(e->RemoveChild(0));
    EXPECT_EQ(e->children, nullptr);
    EXPECT_EQ(e->childCount, 0);
    EXPECT_EQ(rzxml::ChildCapacity(*e.get()), 0);
}

}  // namespace
