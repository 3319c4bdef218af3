// Trees a million levels deep, a million children wide and attribute chains
// a million long: copying, inserting, compacting after removals and
// destroying them must not recurse, on the default stack and on a thread
// with a 256 KiB stack.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "rzxml.h"
#include "support/small_stack.h"
#include "support/tree_check.h"
#include "support/wide.h"

namespace {

using rzxml_test::AddChild;
using rzxml_test::CheckTree;
using rzxml_test::MakeDeepChain;
using rzxml_test::MakeElement;
using rzxml_test::RunOnSmallStack;
using rzxml_test::Text;

// Both the number of levels in a chain of elements and the number of links in an attribute chain.
// The largest count derived from it, 2 * kDepth, is 2,000,000 and fits an int32_t easily.
constexpr int32_t kDepth = 1000000;
constexpr int32_t kWidth = 1000000;

// Levels below and including element along first children, counted with a loop.
int32_t ChainDepth(const RZXMLElement* element) {
    // Null gives 0 and a lone element gives 1. Later siblings are ignored, so a branch appended
    // behind the first child does not change the result.
    int32_t depth = 0;
    for (; element != nullptr; element = element->childCount > 0 ? element->children[0] : nullptr) {
        ++depth;
    }
    return depth;
}

// The deepest element, along first children.
RZXMLElement* Deepest(RZXMLElement* element) {
    while (element->childCount > 0) element = element->children[0];
    return element;
}

struct DeepCase {
    const char* name;
    // Returns void because the ASSERT macros leave the enclosing function with a plain return.
    std::function<void()> body;
};

const DeepCase kDeepCases[] = {
    {"BuildAndDestroy",
     [] {
         RZXMLElement* root = MakeDeepChain(kDepth);
         EXPECT_EQ(ChainDepth(root), kDepth);
         DeleteRZXMLElement(root);
     }},
    {"DestroyWithoutTags",
     [] {
         RZXMLElement* root = CreateRZXMLElement(nullptr);
         RZXMLElement* node = root;
         // Counts from 1 because the root is the first level already. Each call returns the new
         // child, which becomes the parent of the next.
         for (int32_t i = 1; i < kDepth; ++i) node = node->AppendChildCopy(nullptr);
         node->SetBodyText(u"bottom");
         EXPECT_EQ(ChainDepth(root), kDepth);
         DeleteRZXMLElement(root);
     }},
    {"CreateCopy",
     [] {
         RZXMLElement* root = MakeDeepChain(kDepth);
         // A text at the very end of the chain shows that the copy carries the content of the last
         // level, not just the right number of elements.
         Deepest(root)->SetBodyText(u"bottom");
         RZXMLElement* copy = CreateRZXMLElement(root);
         ASSERT_NE(copy, nullptr);
         EXPECT_EQ(copy->parent, nullptr);
         EXPECT_EQ(ChainDepth(copy), kDepth);
         EXPECT_EQ(Text(Deepest(copy)->bodyText), u"bottom");
         EXPECT_EQ(CheckTree(copy), "");
         DeleteRZXMLElement(root);
         DeleteRZXMLElement(copy);
     }},
    {"CopyOfADeepSubtree",
     [] {
         RZXMLElement* root = MakeDeepChain(kDepth);
         RZXMLElement* middle = root;
         for (int32_t i = 0; i < kDepth / 2; ++i) middle = middle->children[0];
         RZXMLElement* copy = CreateRZXMLElement(middle);
         ASSERT_NE(copy, nullptr);
         // The walk above took 500,000 steps down, so 1,000,000 - 500,000 levels remain, counting
         // middle itself.
         EXPECT_EQ(ChainDepth(copy), kDepth - kDepth / 2);
         // Unlike a root, middle has a parent in the source; its copy must start a tree of its
         // own.
         EXPECT_EQ(copy->parent, nullptr);
         DeleteRZXMLElement(copy);
         DeleteRZXMLElement(root);
     }},
    {"AppendChildCopyOfItself",
     [] {
         RZXMLElement* root = MakeDeepChain(kDepth);
         // The source is the tree being appended to. The copy must show it as it was before the
         // call: kDepth levels and no second child, while the old first branch stays one level
         // shorter than the root's chain.
         RZXMLElement* copy = root->AppendChildCopy(root);
         ASSERT_NE(copy, nullptr);
         ASSERT_EQ(root->childCount, 2);
         EXPECT_EQ(root->children[1], copy);
         EXPECT_EQ(ChainDepth(copy), kDepth);
         EXPECT_EQ(ChainDepth(root->children[0]), kDepth - 1);
         EXPECT_EQ(CheckTree(root), "");
         DeleteRZXMLElement(root);
     }},
    {"InsertChildCopyOfItselfAtTheBottom",
     [] {
         RZXMLElement* root = MakeDeepChain(kDepth);
         RZXMLElement* bottom = Deepest(root);
         // The source contains the insertion point, so the new copy must not become part of what
         // is being copied. The old kDepth levels with kDepth new ones below them give 2 * kDepth.
         ASSERT_TRUE(bottom->InsertChildCopy(0, root));
         EXPECT_EQ(ChainDepth(root), 2 * kDepth);
         EXPECT_EQ(CheckTree(root), "");
         DeleteRZXMLElement(root);
     }},
    {"RemoveChildMovesADeepSibling",
     [] {
         RZXMLElement* root = MakeElement(u"r");
         AddChild(root, u"x");
         RZXMLElement* deep = MakeDeepChain(kDepth);
         ASSERT_TRUE(root->AppendChild(deep));
         // From here on deep serves as an address to compare with and is not read again, since the
         // child now in slot 0 is another element.
         ASSERT_TRUE(root->RemoveChild(0));
         ASSERT_EQ(root->childCount, 1);
         EXPECT_NE(root->children[0], deep);  // moved: a copy
         EXPECT_EQ(ChainDepth(root->children[0]), kDepth);
         EXPECT_EQ(CheckTree(root), "");
         DeleteRZXMLElement(root);
     }},
    {"RemoveChildrenMovesADeepSibling",
     [] {
         RZXMLElement* root = MakeElement(u"r");
         AddChild(root, u"x");
         // The chain sits between two children that both go, so it has to move from slot 1 to slot
         // 0 in the same call that drops a child behind it.
         ASSERT_TRUE(root->AppendChild(MakeDeepChain(kDepth)));
         AddChild(root, u"x");
         ASSERT_TRUE(root->RemoveChildren(u"x"));
         ASSERT_EQ(root->childCount, 1);
         EXPECT_EQ(ChainDepth(root->children[0]), kDepth);
         EXPECT_EQ(CheckTree(root), "");
         DeleteRZXMLElement(root);
     }},
    {"RemoveADeepChild",
     [] {
         RZXMLElement* root = MakeElement(u"r");
         ASSERT_TRUE(root->AppendChild(MakeDeepChain(kDepth)));
         ASSERT_TRUE(root->AppendChild(MakeDeepChain(kDepth)));
         ASSERT_TRUE(root->RemoveChildren(u"d"));
         EXPECT_EQ(root->childCount, 0);
         DeleteRZXMLElement(root);
     }},
};

struct DeepParam {
    // Points into kDeepCases, which has static storage and so outlives every test that uses the
    // parameter.
    const DeepCase* deepCase;
    bool smallStack;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DeepParam& p, std::ostream* out) {
    *out << p.deepCase->name << (p.smallStack ? " on a 256 KiB stack" : " on the default stack");
}

class DeepTree : public testing::TestWithParam<DeepParam> {};

TEST_P(DeepTree, Runs) {
    const DeepParam& p = GetParam();
    if (p.smallStack) {
        // 256 KiB spread over a million levels is about a quarter of a byte each, so a body that
        // took a stack frame per level could not finish here.
        RunOnSmallStack(p.deepCase->body);
    } else {
        p.deepCase->body();
    }
}

std::vector<DeepParam> DeepParams() {
    std::vector<DeepParam> params;
    for (const DeepCase& c : kDeepCases) {
        params.push_back({&c, false});
        params.push_back({&c, true});
    }
    return params;
}

INSTANTIATE_TEST_SUITE_P(Model, DeepTree, testing::ValuesIn(DeepParams()),
                         [](const testing::TestParamInfo<DeepParam>& param) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and wants them unique, so a case name must contain no spaces. The
                             // suffix keeps the two runs of one case apart.
                             return std::string(param.param.deepCase->name) +
                                    (param.param.smallStack ? "_SmallStack" : "_DefaultStack");
                         });

// A million children: appending is linear, so is copying, inserting moves
// pointers, and removing the first child copies every later leaf once.
TEST(WideTree, MillionSiblings) {
    RZXMLElement* root = MakeElement(u"r");
    for (int32_t i = 0; i < kWidth; ++i) {
        // The first child has a name of its own so that RemoveChildren below matches exactly one
        // of the million.
        RZXMLElement* child = MakeElement(i == 0 ? u"first" : u"leaf");
        ASSERT_TRUE(root->AppendChild(child));
    }
    ASSERT_EQ(root->childCount, kWidth);
    EXPECT_EQ(CheckTree(root), "");

    RZXMLElement* copy = CreateRZXMLElement(root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->childCount, kWidth);
    EXPECT_EQ(CheckTree(copy), "");
    DeleteRZXMLElement(copy);

    RZXMLElement* second = root->children[1];
    RZXMLElement* last = root->children[kWidth - 1];
    // The old child 1 must now be child 2 and the old last one child kWidth, both at their old
    // addresses.
    ASSERT_TRUE(root->InsertChildCopy(1, second));
    EXPECT_EQ(root->childCount, kWidth + 1);
    EXPECT_EQ(root->children[2], second);
    EXPECT_EQ(root->children[kWidth], last);

    ASSERT_TRUE(root->RemoveChildren(u"first"));
    ASSERT_EQ(root->childCount, kWidth);
    EXPECT_EQ(Text(root->children[0]->GetTagName()), u"leaf");
    ASSERT_TRUE(root->RemoveChild(0));
    ASSERT_EQ(root->childCount, kWidth - 1);
    EXPECT_EQ(CheckTree(root), "");
    // After two removals kWidth - 1 children are left, so this index is the last one and no later
    // sibling has to move.
    ASSERT_TRUE(root->RemoveChild(kWidth - 2));
    EXPECT_EQ(root->childCount, kWidth - 2);
    DeleteRZXMLElement(root);
}

// A chain of a million attributes, built from its end so that the build
// stays linear.
RZXMLTag* MakeLongTag() {
    RZXMLTag* tag = CreateRZXMLTag();
    tag->SetName(u"t");
    RZXMLAttribute* last = tag->NewAttribute();
    last->SetName(u"first");
    for (int32_t i = 1; i < kDepth; ++i) {
        // Called on the current end rather than on the tag, so no step walks the chain built so
        // far.
        last = last->NewAttribute();
        last->SetName(u"a");
        last->SetValue(u"v");
    }
    return tag;
}

void LongChain() {
    RZXMLTag* tag = MakeLongTag();
    EXPECT_EQ(tag->GetAttributeCount(), kDepth);
    RZXMLElement* element = CreateRZXMLElement(nullptr);
    // The element owns the tag from here on; releasing the element releases the tag too, and tag
    // must not be deleted separately.
    element->tag = tag;
    RZXMLElement* copy = CreateRZXMLElement(element);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->tag->GetAttributeCount(), kDepth);
    EXPECT_EQ(rzxml_test::CheckTag(copy->tag), "");
    DeleteRZXMLElement(copy);
    EXPECT_TRUE(tag->RemoveAttribute(u"first"));  // copies the rest of the chain
    EXPECT_EQ(tag->GetAttributeCount(), kDepth - 1);
    DeleteRZXMLElement(element);
    // A loose chain released through its head.
    RZXMLTag* holder = MakeLongTag();
    RZXMLAttribute* head = holder->firstAttribute;
    // Unhooks the chain before the tag goes. Otherwise deleting the tag would release the
    // attributes, and the call on head would release them a second time.
    holder->firstAttribute = nullptr;
    DeleteRZXMLTag(holder);
    DeleteRZXMLAttribute(head);
}

TEST(LongChain, CopyRemoveAndDestroy) { LongChain(); }

TEST(LongChain, CopyRemoveAndDestroyOnASmallStack) { RunOnSmallStack(LongChain); }

}  // namespace
