// Every allocation that a model operation makes is failed in turn (and, in
// a second sweep, every allocation from the Nth on). Whatever fails, the
// operation does not crash or leak (the leak check, in every build),
// the tree stays sound, and each operation ends in one of the states it
// allows: all or nothing for the factories, the copies, appending,
// inserting and SetAttribute; the old value for the plain setters; the
// removal done, with copies or the same objects, for removals.
#include <gtest/gtest.h>

#include <stdio.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model_helpers.h"
#include "rzxml.h"
#include "support/failing_allocator.h"
#include "support/tree_check.h"
#include "support/wide.h"

namespace {

using rzxml_model_test::Children;
using rzxml_model_test::DescribeChain;
using rzxml_model_test::MakeChain;
using rzxml_model_test::OwnedBlocks;
using rzxml_test::AddChild;
using rzxml_test::CheckTag;
using rzxml_test::CheckTree;
using rzxml_test::Describe;
using rzxml_test::FailingAllocator;
using rzxml_test::MakeElement;

// The sample every case starts from:
//   r[id=1,Class=x]{body}
//     a[k=v]{inner}(x(z), ~{t})
//     ~{loose}
//     ?
//     c[p=1,(null)=2,r=3,s=4](y)
// plus a lone element for AppendChild, and slots for what a factory makes.
struct World {
    World() {
        root = MakeElement(u"r");
        root->SetBodyText(u"body");
        root->tag->AppendAttribute(MakeChain({{u"id", u"1"}, {u"Class", u"x"}}));
        RZXMLElement* a = AddChild(root, u"a");
        a->SetBodyText(u"inner");
        a->tag->SetAttribute(u"k", u"v");
        AddChild(AddChild(a, u"x"), u"z");
        a->AppendChildCopy(nullptr)->SetBodyText(u"t");
        root->AppendChildCopy(nullptr)->SetBodyText(u"loose");
        AddChild(root, nullptr);
        RZXMLElement* c = AddChild(root, u"c");
        c->tag->AppendAttribute(MakeChain({{u"p", u"1"}, {nullptr, u"2"}, {u"r", u"3"}, {u"s", u"4"}}));
        AddChild(c, u"y");
        loose = MakeElement(u"n");
        loose->SetBodyText(u"new");
        before = State();
        beforeBlocks = OwnedBlocks(root);
        beforeChildren = Children(root);
    }
    ~World() {
        bool looseIsOurs = loose->parent == nullptr;  // else the tree owns it
        DeleteRZXMLElement(root);
        if (looseIsOurs) DeleteRZXMLElement(loose);
        DeleteRZXMLElement(madeElement);
        DeleteRZXMLTag(madeTag);
        DeleteRZXMLAttribute(madeAttribute);
        DeleteRZXMLListElement(madeList);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Everything the cases may change, as text.
    std::string State() const {
        std::string s = Describe(root);
        s += loose->parent == nullptr ? " loose:free" : " loose:taken";
        if (madeElement != nullptr) s += " element:" + Describe(madeElement);
        if (madeTag != nullptr) s += " tag:" + DescribeChain(madeTag->firstAttribute);
        if (madeAttribute != nullptr) s += " attribute:" + DescribeChain(madeAttribute);
        if (madeList != nullptr) s += " list";
        return s;
    }
    // Sound trees and strings, whatever happened.
    std::string Check() const {
        std::string fault = CheckTree(root);
        if (fault.empty() && loose->parent == nullptr) fault = CheckTree(loose);
        if (fault.empty() && madeElement != nullptr) fault = CheckTree(madeElement);
        if (fault.empty() && madeTag != nullptr) fault = CheckTag(madeTag);
        return fault;
    }

    RZXMLElement* child(int i) const { return root->children[i]; }

    RZXMLElement* root = nullptr;
    RZXMLElement* loose = nullptr;
    RZXMLElement* madeElement = nullptr;
    RZXMLTag* madeTag = nullptr;
    RZXMLAttribute* madeAttribute = nullptr;
    RZXMLListElement* madeList = nullptr;
    std::string before;
    std::vector<const void*> beforeBlocks;
    std::vector<RZXMLElement*> beforeChildren;
};

enum class Promise {
    AllOrNothing,  // true: done; false: exactly as before, the same blocks
    KeepsOld,      // no result: done, or exactly as before
    Completes,     // true, done; the first keptChildren children of r the same objects
};

struct SweepCase {
    const char* name;
    Promise promise;
    std::function<bool(World&)> op;
    size_t keptChildren = 0;  // Completes only
};

const SweepCase kCases[] = {
    // Factories.
    {"CreateRZXMLAttribute", Promise::AllOrNothing,
     [](World& w) { return (w.madeAttribute = CreateRZXMLAttribute()) != nullptr; }},
    {"CreateRZXMLTag", Promise::AllOrNothing, [](World& w) { return (w.madeTag = CreateRZXMLTag()) != nullptr; }},
    {"CreateRZXMLListElement", Promise::AllOrNothing,
     [](World& w) { return (w.madeList = CreateRZXMLListElement()) != nullptr; }},
    {"CreateRZXMLElementEmpty", Promise::AllOrNothing,
     [](World& w) { return (w.madeElement = CreateRZXMLElement(nullptr)) != nullptr; }},
    {"CreateRZXMLElementCopyOfTree", Promise::AllOrNothing,
     [](World& w) { return (w.madeElement = CreateRZXMLElement(w.root)) != nullptr; }},
    {"CreateRZXMLElementCopyOfSubtree", Promise::AllOrNothing,
     [](World& w) { return (w.madeElement = CreateRZXMLElement(w.child(0))) != nullptr; }},
    // Stale hints in a's array: the copy falls back to the reference walk
    // part of the way through.
    {"CreateRZXMLElementCopyOfTreeWithStaleHints", Promise::AllOrNothing,
     [](World& w) {
         RZXMLElement** inner = w.child(0)->children;
         std::swap(inner[0], inner[1]);
         w.madeElement = CreateRZXMLElement(w.root);
         std::swap(inner[0], inner[1]);
         return w.madeElement != nullptr;
     }},
    {"CreateRZXMLElementCopyOfTagless", Promise::AllOrNothing,
     [](World& w) { return (w.madeElement = CreateRZXMLElement(w.child(1))) != nullptr; }},
    // Attribute chain.
    {"AttributeSetName", Promise::KeepsOld,
     [](World& w) { return w.root->tag->firstAttribute->SetName(u"identifier"), true; }},
    {"AttributeSetValue", Promise::KeepsOld,
     [](World& w) { return w.root->tag->firstAttribute->SetValue(u"22"), true; }},
    {"AttributeSetAttributeFillsNameless", Promise::AllOrNothing,
     [](World& w) { return w.child(3)->tag->firstAttribute->SetAttribute(u"q", u"9"); }},
    {"AttributeSetAttributeMatches", Promise::AllOrNothing,
     [](World& w) { return w.root->tag->firstAttribute->SetAttribute(u"CLASS", u"y"); }},
    {"AttributeSetAttributeAppends", Promise::AllOrNothing,
     [](World& w) { return w.root->tag->firstAttribute->SetAttribute(u"new", u"1"); }},
    {"AttributeNewAttribute", Promise::AllOrNothing,
     [](World& w) { return w.root->tag->firstAttribute->NewAttribute() != nullptr; }},
    // Tag.
    {"TagSetName", Promise::KeepsOld, [](World& w) { return w.root->tag->SetName(u"root"), true; }},
    {"TagSetAttributeWithoutAttributes", Promise::AllOrNothing,
     [](World& w) { return w.child(2)->tag->SetAttribute(u"n", u"v"); }},
    {"TagSetAttributeNamelessWithoutAttributes", Promise::AllOrNothing,
     [](World& w) { return w.child(2)->tag->SetAttribute(nullptr, u"v"); }},
    {"TagSetAttributeAppends", Promise::AllOrNothing, [](World& w) { return w.root->tag->SetAttribute(u"z", u"1"); }},
    {"TagNewAttributeWithoutAttributes", Promise::AllOrNothing,
     [](World& w) { return w.child(2)->tag->NewAttribute() != nullptr; }},
    {"TagNewAttribute", Promise::AllOrNothing, [](World& w) { return w.root->tag->NewAttribute() != nullptr; }},
    {"TagRemoveAttributeHead", Promise::Completes, [](World& w) { return w.child(3)->tag->RemoveAttribute(u"p"); }, 4},
    {"TagRemoveAttributeMiddle", Promise::Completes, [](World& w) { return w.child(3)->tag->RemoveAttribute(u"r"); },
     4},
    {"TagRemoveAttributeAll", Promise::Completes, [](World& w) { return w.child(3)->tag->RemoveAttribute(nullptr); },
     4},
    // Element.
    {"ElementSetBodyText", Promise::KeepsOld, [](World& w) { return w.root->SetBodyText(u"other body"), true; }},
    {"ElementSetBodyTextFirst", Promise::KeepsOld, [](World& w) { return w.child(2)->SetBodyText(u"first"), true; }},
    {"AppendChildGrowingTheArray", Promise::AllOrNothing, [](World& w) { return w.root->AppendChild(w.loose); }},
    {"AppendChildFirst", Promise::AllOrNothing, [](World& w) { return w.child(2)->AppendChild(w.loose); }},
    {"AppendChildWithRoom", Promise::AllOrNothing, [](World& w) { return w.child(0)->AppendChild(w.loose); }},
    {"AppendChildCopyOfNothing", Promise::AllOrNothing,
     [](World& w) { return w.root->AppendChildCopy(nullptr) != nullptr; }},
    {"AppendChildCopyOfSubtree", Promise::AllOrNothing,
     [](World& w) { return w.root->AppendChildCopy(w.child(0)) != nullptr; }},
    {"AppendChildCopyOfItself", Promise::AllOrNothing,
     [](World& w) { return w.root->AppendChildCopy(w.root) != nullptr; }},
    {"InsertChildCopyFirst", Promise::AllOrNothing, [](World& w) { return w.root->InsertChildCopy(0, w.child(3)); }},
    {"InsertChildCopyOfItself", Promise::AllOrNothing, [](World& w) { return w.root->InsertChildCopy(2, w.root); }},
    {"InsertChildCopyOfNothingAtTheEnd", Promise::AllOrNothing,
     [](World& w) { return w.root->InsertChildCopy(99, nullptr); }},
    {"InsertChildCopyOfAnAncestor", Promise::AllOrNothing,
     [](World& w) { return w.child(0)->children[0]->InsertChildCopy(-1, w.root); }},
    {"RemoveChildFirst", Promise::Completes, [](World& w) { return w.root->RemoveChild(0); }, 0},
    {"RemoveChildSecond", Promise::Completes, [](World& w) { return w.root->RemoveChild(1); }, 1},
    {"RemoveChildLast", Promise::Completes, [](World& w) { return w.root->RemoveChild(3); }, 3},
    {"RemoveChildOfAChild", Promise::Completes, [](World& w) { return w.child(0)->RemoveChild(0); }, 4},
    {"RemoveChildrenNamed", Promise::Completes, [](World& w) { return w.root->RemoveChildren(nullptr); }, 0},
    {"RemoveChildrenFirst", Promise::Completes, [](World& w) { return w.root->RemoveChildren(u"a"); }, 0},
    {"RemoveChildrenNone", Promise::Completes, [](World& w) { return w.root->RemoveChildren(u"missing"); }, 4},
};

// Describe writes ~ for an element without a tag and ? for an empty tag.
std::string TaglessAsEmptyTag(std::string state) {
    for (char& ch : state) {
        if (ch == '~') ch = '?';
    }
    return state;
}

// Runs one failing (or counting) pass and checks the end state against
// the promise; done is the state of the pass without failures.
void CheckOutcome(const SweepCase& c, const World& w, bool result, const std::string& done) {
    ASSERT_EQ(w.Check(), "");
    std::string now = w.State();
    switch (c.promise) {
        case Promise::AllOrNothing:
            if (result) {
                EXPECT_EQ(now, done);
            } else {
                EXPECT_EQ(now, w.before);
                EXPECT_EQ(OwnedBlocks(w.root), w.beforeBlocks);
            }
            break;
        case Promise::KeepsOld:
            if (now != done) {
                EXPECT_EQ(now, w.before);
                EXPECT_EQ(OwnedBlocks(w.root), w.beforeBlocks);
            }
            break;
        case Promise::Completes:
            // A child that could not be copied moves as itself, so a child
            // without a tag may stay without one instead of gaining an empty tag.
            EXPECT_TRUE(result);
            EXPECT_EQ(TaglessAsEmptyTag(now), TaglessAsEmptyTag(done));
            ASSERT_GE(static_cast<size_t>(w.root->childCount), c.keptChildren);
            for (size_t i = 0; i < c.keptChildren; ++i) {
                EXPECT_EQ(w.root->children[i], w.beforeChildren[i]) << i;
            }
            break;
    }
}

// Names the case in test listings instead of printing its address.
void PrintTo(const SweepCase* c, std::ostream* out) { *out << c->name; }

class ModelAllocationFailure : public testing::TestWithParam<const SweepCase*> {};

TEST_P(ModelAllocationFailure, FailingEachAllocationInTurn) {
    const SweepCase& c = *GetParam();
    std::string done;
    bool result = false;
    int64_t unchanged = 0;
    int64_t points = rzxml_test::SweepAllocationFailures(
        [] { return World(); }, [&](World& w, bool) { result = c.op(w); },
        [&](World& w, bool failing) {
            if (!failing) {
                ASSERT_TRUE(result) << "the operation fails without any failure injected";
                done = w.State();
                ASSERT_EQ(w.Check(), "");
                return;
            }
            EXPECT_TRUE(FailingAllocator::Failed());
            if (w.State() == w.before) ++unchanged;
            CheckOutcome(c, w, result, done);
        });
    printf("[ sweep    ] %s: %lld allocation points, %lld of them left all as it was\n", c.name,
           static_cast<long long>(points), static_cast<long long>(unchanged));
    RecordProperty("allocation_points", static_cast<int>(points));
}

// Every allocation from the Nth on fails, which also reaches the fallbacks
// that a single failure lets succeed.
TEST_P(ModelAllocationFailure, FailingEveryAllocationFromTheNthOn) {
    const SweepCase& c = *GetParam();
    std::string done;
    int64_t points = 0;
    {
        World w;
        FailingAllocator::Arm(0);
        ASSERT_TRUE(c.op(w));
        points = FailingAllocator::Disarm();
        done = w.State();
    }
    for (int64_t n = 1; n <= points; ++n) {
        SCOPED_TRACE(n);
        World w;
        FailingAllocator::Arm(n, true);
        bool result = c.op(w);
        FailingAllocator::Disarm();
        CheckOutcome(c, w, result, done);
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, ModelAllocationFailure, testing::ValuesIn([] {
                             std::vector<const SweepCase*> all;
                             for (const SweepCase& c : kCases) all.push_back(&c);
                             return all;
                         }()),
                         [](const testing::TestParamInfo<const SweepCase*>& param) {
                             return std::string(param.param->name);
                         });

// With no memory at all, each factory gives null and nothing else happens.
TEST(ModelNoMemory, FactoriesGiveNull) {
    World w;
    RZXMLAttribute* attribute;
    RZXMLTag* tag;
    RZXMLElement* empty;
    RZXMLElement* copy;
    RZXMLListElement* list;
    {
        rzxml_test::NoMemory none;
        attribute = CreateRZXMLAttribute();
        tag = CreateRZXMLTag();
        empty = CreateRZXMLElement(nullptr);
        copy = CreateRZXMLElement(w.root);
        list = CreateRZXMLListElement();
    }
    EXPECT_EQ(attribute, nullptr);
    EXPECT_EQ(tag, nullptr);
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(w.State(), w.before);
}

// Without memory, the offered child stays with the caller, untouched.
TEST(ModelNoMemory, AppendChildLeavesTheChildWithTheCaller) {
    World w;
    RZXMLElement* parentBefore = w.loose->parent;
    bool appended;
    {
        rzxml_test::NoMemory none;
        appended = w.root->AppendChild(w.loose);
    }
    EXPECT_FALSE(appended);
    EXPECT_EQ(w.loose->parent, parentBefore);
    EXPECT_EQ(w.State(), w.before);
    EXPECT_EQ(Children(w.root), w.beforeChildren);
}

// Without memory a removal still removes: the children that should move
// as copies move as the same objects.
TEST(ModelNoMemory, RemovalsStillRemove) {
    World w;
    std::vector<RZXMLElement*> before = Children(w.root);
    bool removed;
    {
        rzxml_test::NoMemory none;
        removed = w.root->RemoveChild(0);
    }
    EXPECT_TRUE(removed);
    EXPECT_EQ(Children(w.root), std::vector<RZXMLElement*>(before.begin() + 1, before.end()));
    EXPECT_EQ(CheckTree(w.root), "");
    EXPECT_EQ(w.child(0)->tag, nullptr);  // the same tagless object, not a copy
}

}  // namespace
