// The deep copy (model/element_copy.h): what CreateRZXMLElement gives for a
// source, and the regular walk against the reference: on random
// trees, with odd member values and with links and hints a host has put out
// of step, and on trees shaped to make the regular walk climb, every copy
// must be the reference copy, member for member. Trees the library itself
// builds must take the regular walk, or these comparisons would test the
// reference walk against itself.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/child_array.h"
#include "model/construct.h"
#include "model/element_copy.h"
#include "model/page_store.h"
#include "model_helpers.h"
#include "rzxml.h"
#include "support/member_dump.h"
#include "support/random_tree.h"
#include "support/tree_check.h"
#include "support/wide.h"

namespace {

using rzxml::detail::Construct;
using rzxml_model_test::OwnedBlocks;
using rzxml_test::AddChild;
using rzxml_test::CheckTree;
using rzxml_test::Describe;
using rzxml_test::MakeElement;
using rzxml_test::RandomTree;
using rzxml_test::Text;

using Root = rzxml_model_test::Owned<RZXMLElement>;

// The library's copy and the reference of source; the copy must be member
// for member the reference's, and sound where the source is (a source with
// a null slot gives a copy whose array has room for it).
void CompareCopies(const RZXMLElement* source, const std::string& what, bool sound = true) {
    RZXMLElement* mine = Construct::CopyElement(source);
    rzxml::PageBuilder builder;
    RZXMLElement* reference = rzxml::CopyTreeReference(source, builder);
    ASSERT_NE(mine, nullptr) << what;
    ASSERT_NE(reference, nullptr) << what;
    if (sound) {
        EXPECT_EQ(rzxml_test::CheckTree(mine), "") << what;
    }
    EXPECT_EQ(rzxml_test::DumpMembers(mine), rzxml_test::DumpMembers(reference)) << what;
    DeleteRZXMLElement(mine);
    DeleteRZXMLElement(reference);
}

// Whether the regular walk copies source, as expected. The reference build
// has no regular walk to ask (its copies are still compared).
void ExpectRegularWalk(const RZXMLElement* source, bool expected, const std::string& what) {
#if defined(RZXML_REFERENCE_PATHS)
    (void)source;
    (void)expected;
    (void)what;
#else
    rzxml::PageBuilder builder;
    bool regular = false;
    RZXMLElement* copy = rzxml::CopyRegularTree(source, builder, &regular);
    DeleteRZXMLElement(copy);
    EXPECT_EQ(regular && copy != nullptr, expected) << what;
#endif
}

TEST(ElementCopy, RandomTreesCopyAsTheReferenceDoes) {
    for (uint32_t seed = 1; seed <= 1500; ++seed) {
        RandomTree tree(seed, true);
        const bool damage = seed % 3 == 0;
        RZXMLElement* root = tree.Build(1 + tree.Below(seed % 10 == 0 ? 300 : 40), damage);
        const std::string what = "seed " + std::to_string(seed);
        if (!damage) ExpectRegularWalk(root, true, what);
        CompareCopies(root, what, !damage);
        // And of a subtree, whose own parent link leads out of it.
        const auto& all = tree.Elements();
        CompareCopies(all[static_cast<size_t>(tree.Below(static_cast<int>(all.size())))], what + " inner", !damage);
        if (HasFailure()) return;
    }
}

// Names and values on both sides of the length the regular walk measures
// inline, with length members that say less, the same or more: every copy
// counts its strings anew.
TEST(ElementCopy, StringsAreMeasuredAnewAtEveryLength) {
    for (int units : {0, 1, 15, 16, 17, 33}) {
        for (int off : {-1, 0, 2}) {
            const std::u16string text(static_cast<size_t>(units), u'n');
            RZXMLElement* root = rzxml_test::MakeElement(text.c_str());
            RZXMLElement* child = rzxml_test::AddChild(root, text.c_str());
            child->tag->SetAttribute(text.c_str(), text.c_str());
            child->tag->SetAttribute(u"second", text.c_str());
            child->SetBodyText((text + u"b").c_str());
            for (RZXMLElement* e : {root, child}) {
                e->tag->nameLength += off;
                for (RZXMLAttribute* a = e->tag->firstAttribute; a != nullptr; a = a->next) {
                    a->nameLength += off;
                    a->valueLength += off;
                }
            }
            const std::string what = std::to_string(units) + " units, length member off by " + std::to_string(off);
            CompareCopies(root, what);
            RZXMLElement* copy = CreateRZXMLElement(root);
            ASSERT_NE(copy, nullptr);
            const RZXMLElement* copied = copy->children[0];
            EXPECT_EQ(copy->tag->nameLength, units) << what;
            EXPECT_EQ(copied->tag->firstAttribute->nameLength, units) << what;
            EXPECT_EQ(copied->tag->firstAttribute->valueLength, units) << what;
            EXPECT_EQ(copied->tag->firstAttribute->next->valueLength, units) << what;
            DeleteRZXMLElement(copy);
            for (RZXMLElement* e : {root, child}) {
                e->tag->nameLength -= off;
                for (RZXMLAttribute* a = e->tag->firstAttribute; a != nullptr; a = a->next) {
                    a->nameLength -= off;
                    a->valueLength -= off;
                }
            }
            DeleteRZXMLElement(root);
        }
    }
}

// A chain whose every level has a later sibling still to copy, deeper than
// the regular walk keeps track of, so that it must climb in the source and
// the copy at once; from 1 in 7 levels the later sibling has children too.
TEST(ElementCopy, ChainsWithLaterSiblingsAllTheWayDown) {
    for (int depth : {1, 63, 64, 65, 200}) {
        RZXMLElement* root = rzxml_test::MakeElement(u"r");
        RZXMLElement* node = root;
        for (int i = 0; i < depth; ++i) {
            RZXMLElement* down = rzxml_test::AddChild(node, u"d");
            RZXMLElement* later = rzxml_test::AddChild(node, u"s");
            later->SetBodyText(std::to_string(i).size() % 2 == 0 ? u"x" : u"yy");
            if (i % 7 == 3) rzxml_test::AddChild(rzxml_test::AddChild(later, u"t"), u"u");
            node = down;
        }
        const std::string what = "depth " + std::to_string(depth);
        ExpectRegularWalk(root, true, what);
        CompareCopies(root, what);
        DeleteRZXMLElement(root);
    }
}

// The changes a host can make that the regular walk must notice, each on a
// tree read from markup, and each undone before the tree goes.
TEST(ElementCopy, LinksOutOfStepFallBackToTheReference) {
    struct Case {
        const char* name;
        void (*change)(RZXMLElement* root);
    };
    const Case cases[] = {
        {"two children swapped, hints stale",
         [](RZXMLElement* r) { std::swap(r->children[1]->children[0], r->children[1]->children[1]); }},
        {"a parent link to the grandparent", [](RZXMLElement* r) { r->children[1]->children[2]->parent = r; }},
        {"a parent link to nothing", [](RZXMLElement* r) { r->children[2]->parent = nullptr; }},
        {"a leaf's parent link elsewhere", [](RZXMLElement* r) { r->children[0]->parent = r->children[1]; }},
        {"a stale hint", [](RZXMLElement* r) { Construct::IndexInParent(*r->children[1]->children[1]) = 0; }},
    };
    for (const Case& c : cases) {
        RZXMLElement* root = CreateRZXMLElement(nullptr);
        const std::u16string text = u"<r><a/><b x='1'><c/>t<d><e/></d><f/></b><g>u</g></r>";
        int32_t position = 0;
        ASSERT_TRUE(root->Parse(text.c_str(), &position, -1));
        RZXMLElement* r = root;
        // Kept to undo the change with.
        std::vector<std::pair<RZXMLElement*, RZXMLElement*>> parents;
        std::vector<std::pair<RZXMLElement*, int32_t>> hints;
        std::vector<RZXMLElement*> all{r};
        for (size_t i = 0; i < all.size(); ++i) {
            for (int32_t k = 0; k < all[i]->childCount; ++k) all.push_back(all[i]->children[k]);
        }
        std::vector<std::vector<RZXMLElement*>> arrays;
        for (RZXMLElement* e : all) {
            parents.emplace_back(e, e->parent);
            hints.emplace_back(e, Construct::IndexInParent(*e));
            arrays.emplace_back(e->children, e->children + e->childCount);
        }
        ExpectRegularWalk(r, true, c.name);
        c.change(r);
        ExpectRegularWalk(r, false, c.name);
        CompareCopies(r, c.name);
        for (size_t i = 0; i < all.size(); ++i) {
            all[i]->parent = parents[i].second;
            Construct::IndexInParent(*all[i]) = hints[i].second;
            for (size_t k = 0; k < arrays[i].size(); ++k) all[i]->children[k] = arrays[i][k];
        }
        DeleteRZXMLElement(root);
    }
}

TEST(ElementCopy, CopyOfAThreeLevelTree) {
    Root source(MakeElement(u"root"));
    source->SetBodyText(u"top");
    source->tag->SetAttribute(u"id", u"1");
    source->tag->SetEmptyElement(1);
    RZXMLElement* a = AddChild(source.get(), u"a");
    a->tag->SetAttribute(u"x", nullptr);
    a->SetBodyText(u"");  // present but empty
    AddChild(a, u"a1")->SetBodyText(u"leaf");
    a->AppendChildCopy(nullptr);
    AddChild(source.get(), nullptr);
    Root copy(CreateRZXMLElement(source.get()));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(Describe(copy.get()), "root/1[id=1]{top}(a[x=(null)](a1{leaf},?),?)");
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_EQ(CheckTree(copy.get()), "");
    EXPECT_EQ(copy->children[0]->bodyText, nullptr);  // empty body text is not copied
    EXPECT_EQ(copy->children[0]->bodyTextLength, 0);
    EXPECT_EQ(copy->bodyTextLength, 3);
    // Shares no memory with the source.
    std::vector<const void*> sourceBlocks = OwnedBlocks(source.get());
    std::set<const void*> old(sourceBlocks.begin(), sourceBlocks.end());
    for (const void* block : OwnedBlocks(copy.get())) EXPECT_EQ(old.count(block), 0u);
    // Changing the copy leaves the source as it was, and the reverse.
    std::string sourceShape = Describe(source.get());
    copy->children[0]->tag->SetName(u"changed");
    copy->RemoveChild(1);
    copy->children[0]->SetBodyText(u"new");
    EXPECT_EQ(Describe(source.get()), sourceShape);
    std::string copyShape = Describe(copy.get());
    DeleteRZXMLElement(source.release());
    EXPECT_EQ(Describe(copy.get()), copyShape);
}

// A copy's arrays hold exactly its children: it has no use for spare room.
TEST(ElementCopy, CopyHasNoSpareSlots) {
    for (int32_t count = 1; count <= 9; ++count) {
        Root source(MakeElement(u"s"));
        for (int32_t i = 0; i < count; ++i) AddChild(AddChild(source.get(), u"c"), u"g");
        Root copy(CreateRZXMLElement(source.get()));
        EXPECT_EQ(rzxml::ChildCapacity(*copy.get()), count);
        EXPECT_EQ(rzxml::ChildCapacity(*copy->children[0]), 1);
        EXPECT_EQ(rzxml::ChildCapacity(*copy->children[0]->children[0]), 0);
    }
}

TEST(ElementCopy, CopyOfAnElementWithoutATagHasAnEmptyTag) {
    Root bare(CreateRZXMLElement(nullptr));
    Root copy(CreateRZXMLElement(bare.get()));
    ASSERT_NE(copy->tag, nullptr);
    EXPECT_EQ(copy->tag->name, nullptr);
    EXPECT_EQ(copy->tag->firstAttribute, nullptr);
    EXPECT_EQ(copy->GetTagName(), nullptr);
}

TEST(ElementCopy, CopyOfAChildHasNoParent) {
    Root e(MakeElement(u"r"));
    AddChild(e.get(), u"a");
    Root copy(CreateRZXMLElement(e->children[0]));
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_EQ(Describe(copy.get()), "a");
}

// The copy counts the body text anew instead of trusting its length member.
TEST(ElementCopy, CopyMeasuresTheBodyTextAnew) {
    Root source(MakeElement(u"e"));
    source->SetBodyText(u"four");
    source->bodyTextLength = 99;
    Root copy(CreateRZXMLElement(source.get()));
    EXPECT_EQ(Text(copy->bodyText), u"four");
    EXPECT_EQ(copy->bodyTextLength, 4);
}

}  // namespace
