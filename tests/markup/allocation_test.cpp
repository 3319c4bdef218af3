// Running out of memory while reading, and what reading and writing
// allocate at all.
#include <gtest/gtest.h>

#include <string>

#include "support/failing_allocator.h"
#include "support/tree_check.h"
#include "support/wide.h"

using rzxml_test::CheckTree;
using rzxml_test::Describe;
using rzxml_test::FailingAllocator;
using rzxml_test::SweepAllocationFailures;

namespace {

// With pages of a block or two nearly every block is an allocation of its
// own, and the sweeps fail the reader at each; with full pages a document
// this small is one allocation.
#if defined(RZXML_SMALL_PAGES)
constexpr bool kSmallPages = true;
#else
constexpr bool kSmallPages = false;
#endif

// Every construct the reader knows.
const WideChar kDocument[] =
    u"<?xml version='1.0'?><!DOCTYPE r [<!ENTITY e 'x'>]>"
    u"<r a='1' b=\"&lt;&#x41; \">"
    u"  head &amp; &#x42;<!-- <c> -->"
    u"<c/><d x='y'>in<e>deep</e></d>"
    u"<![CDATA[raw <text> &amp;]]>"
    u"tail&#x0; &nbsp;</r>";

const char kTree[] = "r[a=1,b=<A]{  head & Btail &nbsp;}(c/1,d[x=y]{in}(e{deep}),CDATA/1{raw <text> &amp;})";

struct Attempt {
    RZXMLElement* root = nullptr;
    bool result = false;
    int32_t position = 0;
};

void ExpectSoundAfterFailures(const WideChar* text, const std::string& expected, int32_t length) {
    int64_t total = SweepAllocationFailures(
        [] {
            Attempt attempt;
            attempt.root = CreateRZXMLElement(nullptr);
            return attempt;
        },
        [text, length](Attempt& attempt, bool) {
            attempt.result = attempt.root->Parse(text, &attempt.position, length);
        },
        [&expected](Attempt& attempt, bool failing) {
            EXPECT_EQ(CheckTree(attempt.root), "");
            if (!failing) {
                EXPECT_TRUE(attempt.result);
                EXPECT_EQ(Describe(attempt.root), expected);
            } else if (attempt.result) {
                // Only a failed shrink can go unnoticed; the tree is whole.
                EXPECT_EQ(Describe(attempt.root), expected);
            }
            DeleteRZXMLElement(attempt.root);
        });
    EXPECT_GE(total, 1);
}

TEST(MarkupAllocationFailure, ParseOfEveryConstruct) { ExpectSoundAfterFailures(kDocument, kTree, -1); }

TEST(MarkupAllocationFailure, CharacterDataAsTheElementItself) {
    ExpectSoundAfterFailures(u"<![CDATA[x]]>", "CDATA/1{x}", -1);
}

TEST(MarkupAllocationFailure, AttributeParseAlone) {
    SweepAllocationFailures(
        [] { return CreateRZXMLAttribute(); },
        [](RZXMLAttribute* a, bool) {
            int32_t position = 0;
            a->Parse(u"name='v &amp; w'", &position, 16);
        },
        [](RZXMLAttribute* a, bool failing) {
            if (!failing) {
                EXPECT_EQ(rzxml_test::Text(a->value), u"v & w");
            }
            EXPECT_EQ(a->value == nullptr ? 0 : static_cast<int32_t>(std::u16string(a->value).size()), a->valueLength);
            DeleteRZXMLAttribute(a);
        });
}

TEST(MarkupAllocationFailure, NoMemoryAtAll) {
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    bool result = true;
    {
        rzxml_test::NoMemory none;
        result = root->Parse(kDocument, &position, -1);
    }
    EXPECT_FALSE(result);
    EXPECT_EQ(CheckTree(root), "");
    DeleteRZXMLElement(root);
}

TEST(MarkupAllocations, ReferencesDoNotReallocateTheText) {
    // A body text and a value with a thousand references each, and white
    // space to trim at their ends: each is allocated once at its final size,
    // neither regrown at every reference nor shrunk afterwards. With full
    // pages the whole tree fits in the first one.
    std::u16string text = u"<a v='";
    for (int i = 0; i < 1000; ++i) text += u"&amp;x";
    text += u" &#x20;'>";
    for (int i = 0; i < 1000; ++i) text += u"&lt;y";
    text += u"\n  </a>";
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    FailingAllocator::Arm(0);
    EXPECT_TRUE(root->Parse(text.c_str(), &position, -1));
    int64_t calls = FailingAllocator::Disarm();
    // With pages of a block or two: the tag (with its name), the attribute,
    // its name, its value, the body text.
    EXPECT_EQ(calls, kSmallPages ? 5 : 1);
    EXPECT_EQ(root->bodyTextLength, 2000);
    EXPECT_EQ(root->tag->firstAttribute->valueLength, 2000);
    DeleteRZXMLElement(root);
}

TEST(MarkupAllocations, WritingAllocatesNothing) {
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    ASSERT_TRUE(root->Parse(kDocument, &position, -1));
    std::u16string buffer(static_cast<size_t>(root->GetSerializedLength()) + 64, u'#');
    FailingAllocator::Arm(1, true);
    int32_t length = root->GetSerializedLength();
    EXPECT_EQ(root->ToString(&buffer[0]), length);
    position = 0;
    root->Serialize(&buffer[0], &position);
    root->tag->GetSerializedLength();
    root->tag->firstAttribute->GetSerializedLength();
    buffer[0] = 0;
    root->AppendOutline(&buffer[0]);
    EXPECT_EQ(FailingAllocator::Disarm(), 0);
    DeleteRZXMLElement(root);
}

}  // namespace
