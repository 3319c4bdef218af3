// Allocation failures during Select and Refine: no crash, no leak (the
// leak check sees it), a false result, and the list as documented.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_tree.h"
#include "select_support.h"
#include "support/build_paths.h"
#include "support/failing_allocator.h"
#include "support/tree_check.h"

using rzxml_test::FailingAllocator;
using rzxml_test::ListPtr;
using rzxml_test::NewList;
using rzxml_test::SweepAllocationFailures;

namespace {

// A root with 4500 children e (attribute n) and one grandchild each second
// child: 6750 candidates, so a selection grows the list four times.
rzxml_test::TreePtr WideTree() {
    rzxml_test::TreePtr root = rzxml_test::BuildTree("r");
    for (int i = 0; i < 4500; ++i) {
        RZXMLElement* child = rzxml_test::AddChild(root.get(), u"e");
        rzxml_test::AddAttribute(child, u"n", std::u16string(1, static_cast<char16_t>(u'a' + i % 7)).c_str());
        if (i % 2 == 0) rzxml_test::AddAttribute(rzxml_test::AddChild(child, u"e"), u"n", u"z");
    }
    return root;
}

std::vector<RZXMLElement*> Items(RZXMLListElement* list) {
    return std::vector<RZXMLElement*>(list->items, list->items + list->count);
}

bool IsPrefix(const std::vector<RZXMLElement*>& part, const std::vector<RZXMLElement*>& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

struct State {
    ListPtr list;
    bool result;
};

State Prefilled(RZXMLElement* root) {
    State state{NewList(), false};
    state.list->Select(u"e", root, false, nullptr, nullptr);
    return state;
}

}  // namespace

TEST(SelectMemory, SweepSelect) {
    rzxml_test::TreePtr root = WideTree();
    struct Case {
        const char16_t* condition;
        const char16_t* sortKey;
    };
    const Case cases[] = {{u"attrib.n.value>'a'", nullptr}, {nullptr, nullptr}, {u"attrib.n", u"n DESC"}};
    for (const Case& c : cases) {
        std::vector<RZXMLElement*> full;
        int64_t absorbed = 0;
        int64_t total = SweepAllocationFailures(
            [&] { return Prefilled(root.get()); },
            [&](State& s, bool) { s.result = s.list->Select(u"e", root.get(), true, c.condition, c.sortKey); },
            [&](State& s, bool failing) {
                if (!failing) {
                    EXPECT_TRUE(s.result);
                    full = Items(s.list.get());
                    return;
                }
                // Without room to gather or place the matches together the
                // call adds them one by one, and completes.
                if (s.result) {
                    EXPECT_EQ(Items(s.list.get()), full);
                    ++absorbed;
                    return;
                }
                EXPECT_LT(s.list->GetCount(), static_cast<int32_t>(full.size()));
                // Without a key the matches come in document order: what
                // was stored is where the walk stopped.
                if (c.sortKey == nullptr) {
                    EXPECT_TRUE(IsPrefix(Items(s.list.get()), full));
                }
                EXPECT_EQ(rzxml_test::CheckTree(root.get()), "");
            });
        // The scratch (for conditions with patterns) and four list steps
        // fail the call; with a key, the gathering and placing (four steps
        // of the match buffer and one block) are absorbed (the reference
        // build has no gathering).
        int64_t visible = c.condition == nullptr ? 4 : 5;
        EXPECT_EQ(total - absorbed, visible);
        EXPECT_EQ(absorbed, c.sortKey == nullptr || !rzxml_test::kFastPaths ? 0 : 5);
    }
}

// Without memory for the scratch Select has still replaced the content.
TEST(SelectMemory, ScratchFailureEmptiesTheListAndReportsFalse) {
    rzxml_test::TreePtr root = WideTree();
    State s = Prefilled(root.get());
    FailingAllocator::Arm(1);
    EXPECT_FALSE(s.list->Select(u"e", root.get(), false, u"attrib.n", nullptr));
    EXPECT_TRUE(FailingAllocator::Failed());
    FailingAllocator::Disarm();
    EXPECT_EQ(s.list->GetCount(), 0);
    EXPECT_EQ(s.list->items, nullptr);
}

TEST(SelectMemory, SweepRefine) {
    rzxml_test::TreePtr root = WideTree();
    ListPtr source = NewList();
    ASSERT_TRUE(source->Select(u"e", root.get(), true, nullptr, nullptr));
    std::vector<RZXMLElement*> full;
    int64_t absorbed = 0;
    RZXMLElement* first = root->GetChild(0);
    int64_t total = SweepAllocationFailures(
        [&] {
            State state{NewList(), false};
            state.list->AddElement(first, nullptr, false);
            return state;
        },
        [&](State& s, bool) { s.result = s.list->Refine(source.get(), u"attrib.n.value<>'a'", nullptr); },
        [&](State& s, bool failing) {
            if (!failing) {
                EXPECT_TRUE(s.result);
                full = Items(s.list.get());
                return;
            }
            if (s.result) {  // the gathering or placing failed: one by one instead
                EXPECT_EQ(Items(s.list.get()), full);
                ++absorbed;
                return;
            }
            std::vector<RZXMLElement*> items = Items(s.list.get());
            ASSERT_FALSE(items.empty());
            EXPECT_EQ(items[0], first);  // what the list held stays
            EXPECT_TRUE(IsPrefix(items, full));
            if (FailingAllocator::Calls() == 1) {
                EXPECT_EQ(items.size(), 1u);  // no scratch: unchanged
            }
        });
    // The scratch and three list steps fail the call; the match buffer
    // (one block, sized from the source), the duplicate set and the
    // placing block are absorbed (the reference build has none of them).
    EXPECT_EQ(total - absorbed, 4);
    EXPECT_EQ(absorbed, rzxml_test::kFastPaths ? 3 : 0);
}
