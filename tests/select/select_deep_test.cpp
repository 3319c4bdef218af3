// Selection over a chain 1,000,000 levels deep, on the default stack and in
// a thread with a 256 KiB stack: the walk must not recurse over depth.
#include <gtest/gtest.h>

#include "select_support.h"
#include "support/small_stack.h"
#include "support/tree_check.h"

using rzxml_test::ListPtr;
using rzxml_test::RunOnSmallStack;

namespace {

constexpr int32_t kDepth = 1000000;

class DeepSelect : public ::testing::Test {
protected:
    static void SetUpTestSuite() { root = rzxml_test::MakeDeepChain(kDepth); }
    static void TearDownTestSuite() {
        DeleteRZXMLElement(root);
        root = nullptr;
    }

    // Every descendant of the root, in order; then one selection with a
    // condition, a sort key and Refine over the result.
    static void SelectAll() {
        ListPtr list(CreateRZXMLListElement(), DeleteRZXMLListElement);
        EXPECT_TRUE(list->Select(u"d", root, true, nullptr, nullptr));
        ASSERT_EQ(list->GetCount(), kDepth - 1);
        EXPECT_EQ(list->GetElement(0), root->GetChild(0));
        EXPECT_EQ(list->GetElement(kDepth - 2)->GetChildCount(), 0);
        EXPECT_TRUE(list->Select(u"*", root, true, u"attrib.*", u"n DESC"));
        EXPECT_EQ(list->GetCount(), kDepth - 1);
        EXPECT_FALSE(list->Select(u"d", root, true, u"attrib.n", nullptr));
        EXPECT_EQ(list->GetCount(), 0);
    }

    static RZXMLElement* root;
};

RZXMLElement* DeepSelect::root = nullptr;

}  // namespace

TEST_F(DeepSelect, OnTheDefaultStack) { SelectAll(); }

TEST_F(DeepSelect, InASmallThread) {
    RunOnSmallStack([] { SelectAll(); });
}

// A nameless element halfway down ends the walk of its level only; above
// it nothing is lost.
TEST_F(DeepSelect, NamelessElementHalfwayDown) {
    RZXMLElement* middle = root;
    for (int32_t i = 0; i < kDepth / 2; ++i) middle = middle->GetChild(0);
    middle->tag->SetName(nullptr);
    RunOnSmallStack([] {
        ListPtr list(CreateRZXMLListElement(), DeleteRZXMLListElement);
        EXPECT_TRUE(list->Select(u"d", root, true, nullptr, nullptr));
        EXPECT_EQ(list->GetCount(), kDepth / 2 - 1);
    });
    middle->tag->SetName(u"d");
}
