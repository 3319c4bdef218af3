// The writer against the reference (reference_writer.h) on random trees: odd
// member values, broken links and stale hints, and positions next to the
// 32-bit limit. Every length, every unit written and every final position
// must be the same.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "model/length_limits.h"
#include "support/reference_writer.h"
#include "support/random_tree.h"
#include "support/wide.h"

using rzxml_test::Narrow;
using rzxml_test::RandomTree;

namespace {

constexpr WideChar kCanary = u'#';

// Serialize with both writers at start in buffers of room units (the
// buffer is placed so that output[start] is its first unit, which lets a
// start near the 32-bit limit write into a small buffer).
template <class Fast, class Reference>
void CompareWrites(int32_t start, size_t room, Fast fast, Reference reference, const std::string& what) {
    std::u16string mine(room + 4, kCanary), theirs(room + 4, kCanary);
    int32_t myPosition = start, theirPosition = start;
    fast(&mine[0] - start, &myPosition);
    reference(&theirs[0] - start, &theirPosition);
    EXPECT_EQ(myPosition, theirPosition) << what;
    EXPECT_EQ(Narrow(mine), Narrow(theirs)) << what;
}

void CompareElement(RZXMLElement* e, RandomTree& tree, const std::string& what, size_t elements) {
    const int32_t length = rzxml_test::ElementLengthReference(e);
    ASSERT_EQ(e->GetSerializedLength(), length) << what;
    const size_t room = static_cast<size_t>(length);
    auto fast = [e](WideChar* out, int32_t* position) { e->Serialize(out, position); };
    auto reference = [e](WideChar* out, int32_t* position) { rzxml_test::WriteElementReference(e, out, position); };
    CompareWrites(0, room, fast, reference, what + " at 0");
    // Within reach of the limit: the write stops there, mid-piece if it must.
    const int32_t shortBy = tree.Below(length + 2);
    CompareWrites(rzxml::kMaxOutputPosition - shortBy, static_cast<size_t>(shortBy), fast, reference,
                  what + " short by " + std::to_string(shortBy));

    if (e->tag != nullptr) {
        RZXMLTag* tag = e->tag;
        ASSERT_EQ(tag->GetSerializedLength(), rzxml_test::TagLengthReference(tag)) << what;
        const int32_t tagLength = rzxml_test::TagLengthReference(tag);
        CompareWrites(
            3, static_cast<size_t>(tagLength), [tag](WideChar* o, int32_t* p) { tag->Serialize(o, p); },
            [tag](WideChar* o, int32_t* p) { rzxml_test::WriteTagReference(tag, o, p); }, what + " tag");
        if (RZXMLAttribute* a = tag->firstAttribute) {
            ASSERT_EQ(a->GetSerializedLength(), rzxml_test::AttributesLengthReference(a)) << what;
            const int32_t chainShortBy = tree.Below(rzxml_test::AttributesLengthReference(a) + 2);
            CompareWrites(
                rzxml::kMaxOutputPosition - chainShortBy, static_cast<size_t>(chainShortBy),
                [a](WideChar* o, int32_t* p) { a->Serialize(o, p); },
                [a](WideChar* o, int32_t* p) { rzxml_test::WriteAttributesReference(a, o, p); }, what + " chain");
        }
    }

    // The outline, after existing text, in a buffer with room to spare.
    const size_t outlineRoom = elements * 64 + 16;
    std::u16string mine(outlineRoom, kCanary), theirs(outlineRoom, kCanary);
    mine.replace(0, 3, u"x\n\0", 3);
    theirs.replace(0, 3, u"x\n\0", 3);
    EXPECT_TRUE(e->AppendOutline(&mine[0]));
    rzxml_test::AppendOutlineReference(e, &theirs[0]);
    EXPECT_EQ(Narrow(mine), Narrow(theirs)) << what << " outline";
}

TEST(WriterReference, RandomTreesWriteAsTheReferenceWriterDoes) {
    for (uint32_t seed = 1; seed <= 1500; ++seed) {
        RandomTree tree(seed);
        RZXMLElement* root = tree.Build(1 + tree.Below(seed % 10 == 0 ? 300 : 40), seed % 3 == 0);
        const std::string what = "seed " + std::to_string(seed);
        CompareElement(root, tree, what, tree.Elements().size());
        // And from inside the tree, where the outline's depth starts deeper.
        for (int k = 0; k < 3; ++k) {
            RZXMLElement* inner =
                tree.Elements()[static_cast<size_t>(tree.Below(static_cast<int>(tree.Elements().size())))];
            CompareElement(inner, tree, what + " inner", tree.Elements().size());
        }
        if (HasFailure()) return;
    }
}

TEST(WriterReference, LongTextsAtEveryOffsetOfTheEightUnitBlocks) {
    // An escaped unit at each offset of a block, runs of each length around
    // the block size, and texts made only of escaped units.
    RZXMLElement* e = CreateRZXMLElement(nullptr);
    e->tag = CreateRZXMLTag();
    e->tag->SetName(u"t");
    RandomTree unused(0);
    for (int length = 0; length <= 40; ++length) {
        for (int at = 0; at <= length; ++at) {
            for (char16_t unit : {u'&', u'<', u'>', u'"', u'\'', u'x'}) {
                std::u16string text(static_cast<size_t>(length), u'a');
                if (at < length) text[static_cast<size_t>(at)] = unit;
                if (length % 7 == 3) text.assign(static_cast<size_t>(length), unit);
                e->SetBodyText(text.c_str());
                e->tag->SetAttribute(u"v", text.c_str());
                CompareElement(e, unused, "length " + std::to_string(length) + " at " + std::to_string(at), 1);
                if (HasFailure()) {
                    DeleteRZXMLElement(e);
                    return;
                }
            }
        }
    }
    DeleteRZXMLElement(e);
}

TEST(WriterReference, ChainsWithLaterSiblingsAllTheWayDown) {
    // A chain through 9, 99 and 999, so the outline's depth gains digits and
    // loses them again; and more elements along it with a sibling still to
    // come than a walk keeps track of.
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    root->tag = CreateRZXMLTag();
    RZXMLElement* node = root;
    std::vector<RZXMLElement*> chain{root};
    for (int i = 1; i < 1003; ++i) {
        node = node->AppendChildCopy(nullptr);
        node->tag = CreateRZXMLTag();
        chain.push_back(node);
        // Siblings after the climb back from each carry point.
        if (i % 10 == 9 || i % 100 == 98)
            chain[static_cast<size_t>(i - 1)]->AppendChildCopy(nullptr)->tag = CreateRZXMLTag();
    }
    RandomTree unused(0);
    CompareElement(root, unused, "chain", 1200);
    CompareElement(chain[8], unused, "from 9", 1200);
    CompareElement(chain[98], unused, "from 99", 1200);
    DeleteRZXMLElement(root);
}

}  // namespace
