// Documents nested a million levels deep: read, measured, written,
// outlined and destroyed on the default stack and on a 256 KiB one.
#include <gtest/gtest.h>

#include <string>

#include "support/small_stack.h"
#include "support/tree_check.h"

namespace {

constexpr int32_t kDepth = 1000000;

std::u16string Nested(int32_t depth, const std::u16string& inner, const std::u16string& close) {
    std::u16string text;
    text.reserve(static_cast<size_t>(depth) * 7 + inner.size());
    for (int32_t i = 0; i < depth; ++i) text += u"<d>";
    text += inner;
    for (int32_t i = 0; i < depth; ++i) text += close;
    return text;
}

// The innermost element of a chain, checking on the way down that each
// level is a d with one child and a parent link back.
const RZXMLElement* CheckChain(const RZXMLElement* root, int32_t depth) {
    const RZXMLElement* node = root;
    for (int32_t level = 1; level < depth; ++level) {
        if (node->tag == nullptr || node->tag->nameLength != 1 || node->childCount != 1) {
            ADD_FAILURE() << "level " << level;
            return node;
        }
        const RZXMLElement* child = node->children[0];
        if (child->parent != node) {
            ADD_FAILURE() << "parent link at level " << level;
            return node;
        }
        node = child;
    }
    EXPECT_EQ(node->childCount, 0);
    return node;
}

void ReadWriteOutline() {
    const std::u16string text = Nested(kDepth, u"x", u"</d>");
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    ASSERT_TRUE(root->Parse(text.c_str(), &position, -1));
    EXPECT_EQ(position, static_cast<int32_t>(text.size()) - 1);
    const RZXMLElement* innermost = CheckChain(root, kDepth);
    ASSERT_NE(innermost->bodyText, nullptr);
    EXPECT_EQ(innermost->bodyText[0], u'x');

    // Written back, the text is the same.
    const int32_t length = root->GetSerializedLength();
    EXPECT_EQ(length, static_cast<int32_t>(text.size()));
    std::u16string written(static_cast<size_t>(length) + 1, u'#');
    EXPECT_EQ(root->ToString(&written[0]), length);
    written.resize(static_cast<size_t>(length));
    EXPECT_TRUE(written == text);

    // The outline of the innermost element starts from its absolute depth.
    std::u16string outline(32, u'#');
    outline[0] = 0;
    const_cast<RZXMLElement*>(innermost)->AppendOutline(&outline[0]);
    EXPECT_EQ(outline.substr(0, outline.find(u'\0')), u"1000000d\n");
    // The whole outline: a line per level.
    std::u16string full(static_cast<size_t>(kDepth) * 9 + 1, u'#');
    full[0] = 0;
    root->AppendOutline(&full[0]);
    const size_t end = full.find(u'\0');
    EXPECT_EQ(full.substr(0, 6), u"1d\n2d\n");
    EXPECT_EQ(full.substr(end - 9, 9), u"1000000d\n");

    RZXMLElement* copy = CreateRZXMLElement(root);
    EXPECT_EQ(copy->GetSerializedLength(), length);
    DeleteRZXMLElement(copy);
    DeleteRZXMLElement(root);
}

void FailDeepDown() {
    // The innermost end tag is wrong: every level fails at once and the
    // position stays on that end tag's "<".
    const std::u16string text = Nested(kDepth, u"</e>", u"</d>");
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    EXPECT_FALSE(root->Parse(text.c_str(), &position, -1));
    EXPECT_EQ(position, kDepth * 3);
    CheckChain(root, kDepth);
    DeleteRZXMLElement(root);

    // An unclosed document ends at the end of the text.
    const std::u16string open = Nested(kDepth, u"", u"");
    root = CreateRZXMLElement(nullptr);
    position = 0;
    EXPECT_FALSE(root->Parse(open.c_str(), &position, -1));
    EXPECT_EQ(position, static_cast<int32_t>(open.size()));
    CheckChain(root, kDepth);
    DeleteRZXMLElement(root);
}

void RunBoth() {
    ReadWriteOutline();
    FailDeepDown();
}

TEST(DeepDocument, DefaultStack) { RunBoth(); }

TEST(DeepDocument, SmallThreadStack) { rzxml_test::RunOnSmallStack(RunBoth); }

}  // namespace
