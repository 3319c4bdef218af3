// Measuring and writing markup, and the outline; and the writer against
// the reference writer (support/reference_writer.h) on random trees: odd
// member values, broken links and stale hints, and positions next to the
// 32-bit limit, where every length, every unit written and every final
// position must be the same.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "model/length_limits.h"
#include "support/random_tree.h"
#include "support/reference_writer.h"
#include "support/tree_check.h"
#include "support/wide.h"

using rzxml_test::AddChild;
using rzxml_test::MakeElement;
using rzxml_test::Narrow;
using rzxml_test::RandomTree;

namespace {

// Fills the buffers before each write, so that a unit changed outside the expected range shows up.
constexpr WideChar kCanary = u'#';

// The element's text through ToString, checking that the measure, the
// result and the units touched all agree.
std::u16string Write(RZXMLElement* element) {
    int32_t n = element->GetSerializedLength();
    // Index n takes the terminator, and the three units after it must stay untouched.
    std::u16string buffer(static_cast<size_t>(n) + 4, kCanary);
    EXPECT_EQ(element->ToString(&buffer[0]), n);
    EXPECT_EQ(buffer[static_cast<size_t>(n)], 0);
    EXPECT_EQ(buffer.substr(static_cast<size_t>(n) + 1), std::u16string(3, kCanary));
    // Serialize at an offset advances by the same count and adds no terminator.
    std::u16string again(static_cast<size_t>(n) + 6, kCanary);
    // Starting at 3 in a buffer of n + 6 units leaves three canaries on either side of the text.
    int32_t position = 3;
    element->Serialize(&again[0], &position);
    EXPECT_EQ(position, 3 + n);
    EXPECT_EQ(again.substr(0, 3), std::u16string(3, kCanary));
    EXPECT_EQ(again.substr(static_cast<size_t>(n) + 3), std::u16string(3, kCanary));
    EXPECT_EQ(again.substr(3, static_cast<size_t>(n)), buffer.substr(0, static_cast<size_t>(n)));
    return buffer.substr(0, static_cast<size_t>(n));
}

// The caller owns the returned root and must delete it. A failed parse is reported, but the root
// is still returned.
RZXMLElement* Read(const std::u16string& text) {
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    EXPECT_TRUE(root->Parse(text.c_str(), &position, -1)) << Narrow(text);
    return root;
}

// Reading changes the layout, so the output often differs from the input: text after a child joins
// the body text in front of the children, quotes become apostrophes, the prolog and comments
// vanish, and white space at the end of a body text is dropped.
TEST(Serialize, TreesReadFromText) {
    struct Case {
        std::u16string input, output;
    } cases[] = {
        {u"<a x='1'>t<b/></a>", u"<a x='1'>t<b/></a>"},
        {u"<a>x<b/>y</a>", u"<a>xy<b/></a>"},
        {u"<a><![CDATA[1<2]]></a>", u"<a><CDATA/>1&lt;2</a>"},
        {u"<p q=\"it's\" r='a&amp;b'>1&lt;2</p>", u"<p q='it&apos;s' r='a&amp;b'>1&lt;2</p>"},
        {u"<a x='\"&gt;'>&quot;</a>", u"<a x='&quot;&gt;'>&quot;</a>"},
        {u"<a>\u00E9\u0001</a>", u"<a>\u00E9\u0001</a>"},
        {u"<r><a><b/></a><c/></r>", u"<r><a><b/></a><c/></r>"},
        {u"<>x</>", u"<>x</>"},
        {u"<?xml version='1.0'?>\n<!-- c --><a>\n  <b> t </b>\n</a>", u"<a><b> t</b></a>"},
    };
    for (const Case& c : cases) {
        RZXMLElement* root = Read(c.input);
        EXPECT_EQ(Write(root), c.output) << Narrow(c.input);
        DeleteRZXMLElement(root);
    }
}

TEST(Serialize, BuiltTrees) {
    // Tag p, attributes q = it's and r = a&b, body 1<2.
    RZXMLElement* p = MakeElement(u"p");
    p->tag->SetAttribute(u"q", u"it's");
    p->tag->SetAttribute(u"r", u"a&b");
    p->SetBodyText(u"1<2");
    EXPECT_EQ(Write(p), u"<p q='it&apos;s' r='a&amp;b'>1&lt;2</p>");
    // The start tag takes 2 + 14 + 12 + 1 = 29 units, the escaped body 6 and the end tag 4.
    EXPECT_EQ(p->GetSerializedLength(), 39);
    DeleteRZXMLElement(p);

    // An element without a tag writes only its body text and children, with no markup of its own.
    RZXMLElement* bare = CreateRZXMLElement(nullptr);
    EXPECT_EQ(Write(bare), u"");
    bare->SetBodyText(u"t");
    EXPECT_EQ(Write(bare), u"t");
    AddChild(bare, u"c");
    // The null argument gives a child without a tag, so its text follows its sibling's end tag
    // directly.
    bare->AppendChildCopy(nullptr)->SetBodyText(u"&");
    EXPECT_EQ(Write(bare), u"t<c></c>&amp;");
    DeleteRZXMLElement(bare);

    RZXMLElement* a = MakeElement(u"a");
    a->SetBodyText(u"t");
    // Values other than 0 and 1 write a plain ">" and no end tag; -1 below behaves the same.
    a->tag->SetEmptyElement(2);
    EXPECT_EQ(Write(a), u"<a>t");
    a->tag->SetEmptyElement(1);
    // The flag does not suppress content: body text and children still follow the "/>".
    EXPECT_EQ(Write(a), u"<a/>t");
    AddChild(a, u"b");
    EXPECT_EQ(Write(a), u"<a/>t<b></b>");
    a->tag->SetEmptyElement(-1);
    EXPECT_EQ(Write(a), u"<a>t<b></b>");
    DeleteRZXMLElement(a);

    // Null names are written as nothing, but the punctuation around them stays.
    RZXMLElement* nameless = MakeElement(nullptr);
    nameless->tag->SetAttribute(nullptr, u"v");
    EXPECT_EQ(Write(nameless), u"< ='v'></>");
    DeleteRZXMLElement(nameless);
}

TEST(Serialize, TagsAndAttributesOnTheirOwn) {
    RZXMLTag* tag = CreateRZXMLTag();
    tag->SetName(u"t");
    tag->SetAttribute(u"a", u"1");
    tag->SetAttribute(u"b", u"<");
    tag->SetEmptyElement(1);
    int32_t n = tag->GetSerializedLength();
    // With the position starting at 1, the two extra units put one canary before the tag and one
    // after it.
    std::u16string buffer(static_cast<size_t>(n) + 2, kCanary);
    int32_t position = 1;
    tag->Serialize(&buffer[0], &position);
    EXPECT_EQ(buffer, u"#<t a='1' b='&lt;'/>#");
    EXPECT_EQ(position, n + 1);

    // An attribute writes itself and the rest of its chain.
    RZXMLAttribute* second = tag->firstAttribute->next;
    // The second attribute takes 1 + 4 + 4 = 9 units. The first takes 6 itself and adds the 9 of
    // the rest of its chain, which gives 15.
    EXPECT_EQ(second->GetSerializedLength(), 9);
    EXPECT_EQ(tag->firstAttribute->GetSerializedLength(), 15);
    std::u16string chain(11, kCanary);
    position = 0;
    second->Serialize(&chain[0], &position);
    EXPECT_EQ(chain, u" b='&lt;'##");
    EXPECT_EQ(position, 9);
    DeleteRZXMLTag(tag);

    RZXMLTag* empty = CreateRZXMLTag();
    // Even without a name or attributes, "<" and ">" are counted.
    EXPECT_EQ(empty->GetSerializedLength(), 2);
    RZXMLAttribute* bare = CreateRZXMLAttribute();
    EXPECT_EQ(bare->GetSerializedLength(), 4);  // " ='" and "'"
    DeleteRZXMLTag(empty);
    DeleteRZXMLAttribute(bare);
}

TEST(Serialize, InconsistentMembersAreWrittenAsEmpty) {
    // A missing string with a length, or a negative length, writes nothing.
    RZXMLElement* e = MakeElement(u"a");
    e->bodyTextLength = 7;
    RZXMLAttribute* a = e->tag->NewAttribute();
    a->nameLength = -4;
    a->valueLength = 3;
    EXPECT_EQ(Write(e), u"<a =''></a>");
    DeleteRZXMLElement(e);
}

TEST(Serialize, MeasuresSaturateInsteadOfOverflowing) {
    RZXMLTag* tag = CreateRZXMLTag();
    tag->SetName(u"x");
    WideChar* realName = tag->name;
    // The "<" and ">" bring the sum to INT32_MAX + 1, one past what the result can hold.
    tag->nameLength = INT32_MAX - 1;  // measuring never reads the name
    EXPECT_EQ(tag->GetSerializedLength(), INT32_MAX);
    RZXMLElement* e = CreateRZXMLElement(nullptr);
    e->tag = tag;
    EXPECT_EQ(e->GetSerializedLength(), INT32_MAX);
    // The true length is put back before the tree is deleted, so the overstated one is used for
    // measuring alone.
    tag->nameLength = 1;
    tag->name = realName;
    DeleteRZXMLElement(e);
}

// Appends the outline to existing and returns the whole text. The new lines and their terminator
// must fit in the 256 extra units.
std::u16string Outline(RZXMLElement* element, std::u16string existing = u"") {
    std::u16string buffer = existing;
    buffer.resize(existing.size() + 256, kCanary);
    // The terminator marks where existing ends, which is where the outline must begin.
    buffer[existing.size()] = 0;
    EXPECT_TRUE(element->AppendOutline(&buffer[0]));
    size_t end = buffer.find(u'\0');
    EXPECT_EQ(buffer[end + 1], kCanary) << "touched past the terminator";
    return buffer.substr(0, end);
}

TEST(AppendOutline, DepthFirstWithAbsoluteDepth) {
    RZXMLElement* root = Read(u"<r><a><b/></a><c/></r>");
    EXPECT_EQ(Outline(root), u"1r\n2a\n3b\n2c\n");
    // Depth counts from the root of the tree, not from the element the call starts at, so this
    // begins with 2.
    EXPECT_EQ(Outline(root->GetChild(0)), u"2a\n3b\n");
    EXPECT_EQ(Outline(root->GetChild(0), u"x\n"), u"x\n2a\n3b\n");
    // It appends: twice on the same output gives the outline twice.
    std::u16string twice(64, kCanary);
    twice[0] = 0;
    root->GetChild(1)->AppendOutline(&twice[0]);
    root->GetChild(1)->AppendOutline(&twice[0]);
    EXPECT_EQ(twice.substr(0, twice.find(u'\0')), u"2c\n2c\n");
    DeleteRZXMLElement(root);
}

TEST(AppendOutline, ElementsWithoutTagHideTheirSubtree) {
    RZXMLElement* root = MakeElement(u"r");
    RZXMLElement* hidden = root->AppendChildCopy(nullptr);
    // This child has a tag, but it must not appear, because the element above it has none.
    AddChild(hidden, u"inside");
    AddChild(root, nullptr);  // a tag without a name: a line without a name
    RZXMLElement* deep = root;
    // Eleven nested elements under the root reach depth 12, so the outline has to write depths of
    // two digits.
    for (int i = 0; i < 11; ++i) deep = AddChild(deep, u"d");
    EXPECT_EQ(Outline(hidden), u"");
    // GetChild(2) is at depth 2 and the nine steps below it lead to depth 11.
    EXPECT_EQ(Outline(root->GetChild(2)
                          ->GetChild(0)
                          ->GetChild(0)
                          ->GetChild(0)
                          ->GetChild(0)
                          ->GetChild(0)
                          ->GetChild(0)
                          ->GetChild(0)
                          ->GetChild(0)
                          ->GetChild(0)),
              u"11d\n12d\n");
    // The hidden child leaves no line at all, while the child with a nameless tag leaves a bare
    // "2".
    EXPECT_EQ(Outline(root).substr(0, 10), u"1r\n2\n2d\n3d");
    DeleteRZXMLElement(root);
}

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

TEST(Serialize, RandomTreesWriteAsTheReferenceWriterDoes) {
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

TEST(Serialize, LongTextsAtEveryOffsetOfTheEightUnitBlocks) {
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

TEST(Serialize, ChainsWithLaterSiblingsAllTheWayDown) {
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
