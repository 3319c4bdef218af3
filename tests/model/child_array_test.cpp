// Where child arrays are stored: a parsed or copied element with one child
// holds a bare slot behind its place unit, every other array a header;
// either kind lies inside the page its place unit names, overlaps no other
// block, follows the array when a host moves it, and grows into the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "model/child_array.h"
#include "model/page_store.h"
#include "model/storage.h"
#include "model/wide_units.h"
#include "rzxml.h"
#include "support/wide.h"

namespace {

RZXMLElement* ParseDocument(const std::u16string& text) {
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    EXPECT_TRUE(root->Parse(text.c_str(), &position, -1));
    return root;
}

std::string Markup(RZXMLElement* element) {
    std::u16string out(static_cast<size_t>(element->GetSerializedLength()) + 1, u'\0');
    out.resize(static_cast<size_t>(element->ToString(&out[0])));
    return rzxml_test::Narrow(out.c_str());
}

using Block = std::pair<const char*, const char*>;

const rzxml::PageHeader* PageOfArray(RZXMLElement** slots) { return rzxml::PageAt(slots, rzxml::SlotsOffset(slots)); }

// Every block of the tree (objects, strings, arrays) into blocks, each
// array checked against its page and its element's count on the way.
void CollectBlocks(RZXMLElement* root, std::vector<Block>* blocks) {
    auto string = [blocks](const WideChar* text) {
        if (text == nullptr) return;
        const char* start = reinterpret_cast<const char*>(text - 1);
        blocks->push_back({start, start + rzxml::StringBlockBytes(rzxml::CountUnits(text))});
    };
    std::vector<RZXMLElement*> pending{root};
    while (!pending.empty()) {
        RZXMLElement* element = pending.back();
        pending.pop_back();
        blocks->push_back({reinterpret_cast<const char*>(element), reinterpret_cast<const char*>(element + 1)});
        string(element->bodyText);
        if (element->tag != nullptr) {
            const RZXMLTag* tag = element->tag;
            blocks->push_back({reinterpret_cast<const char*>(tag), reinterpret_cast<const char*>(tag + 1)});
            string(tag->name);
            for (const RZXMLAttribute* a = tag->firstAttribute; a != nullptr; a = a->next) {
                blocks->push_back({reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(a + 1)});
                string(a->name);
                string(a->value);
            }
        }
        if (element->children == nullptr) {
            EXPECT_EQ(element->childCount, 0);
            continue;
        }
        RZXMLElement** slots = element->children;
        const char* start = rzxml::ChildArrayBlock(slots);
        const char* end = start + rzxml::ChildArrayBlockBytes(slots);
        const rzxml::PageHeader* page = PageOfArray(slots);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(slots) % alignof(RZXMLElement*), 0u);
        EXPECT_GE(start, reinterpret_cast<const char*>(page) + rzxml::kLoneOffset);
        EXPECT_LE(end, reinterpret_cast<const char*>(page) + page->bytes);
        EXPECT_GE(rzxml::ChildCapacity(*element), element->childCount);
        blocks->push_back({start, end});
        for (int32_t i = element->childCount; i-- > 0;) {
            EXPECT_EQ(element->children[i]->parent, element);
            pending.push_back(element->children[i]);
        }
    }
}

void ExpectSoundBlocks(RZXMLElement* root) {
    std::vector<Block> blocks;
    CollectBlocks(root, &blocks);
    std::sort(blocks.begin(), blocks.end());
    for (size_t i = 1; i < blocks.size(); ++i) EXPECT_LE(blocks[i - 1].second, blocks[i].first) << "blocks overlap";
}

// Parsed trees, copies of them, and arrays grown or trimmed after the
// parse: names of every length in front of a first slot, so that its place
// unit falls into every gap a name leaves, and body texts and sections
// before it.
TEST(ChildArray, EveryArrayLiesInThePageItsPlaceUnitNames) {
    const struct {
        const char16_t* markup;
        void (*edit)(RZXMLElement* root);  // may be null
        const char* expected;              // the root's markup after the edit
        const char* copied;                // its copy's, when that differs (a copy tags every element)
    } kCases[] = {
        {u"<a><bb><ccc><dddd><eeeee><ffffff><g/></ffffff></eeeee></dddd></ccc></bb></a>", nullptr,
         "<a><bb><ccc><dddd><eeeee><ffffff><g/></ffffff></eeeee></dddd></ccc></bb></a>", nullptr},
        {u"<r k='v'>text<c>more<d/></c></r>", nullptr, "<r k='v'>text<c>more<d/></c></r>", nullptr},
        {u"<r><![CDATA[x<y]]><c/></r>", nullptr, "<r><CDATA/>x&lt;y<c/></r>", nullptr},
        {u"<r><a/><b/><c/><d/><e/><f/></r>", nullptr, "<r><a/><b/><c/><d/><e/><f/></r>", nullptr},
        {u"<r><only/></r>",
         [](RZXMLElement* root) {
             for (int i = 0; i < 5; ++i) ASSERT_NE(root->AppendChildCopy(root->children[0]), nullptr);
         },
         "<r><only/><only/><only/><only/><only/><only/></r>", nullptr},
        {u"<r><only/></r>",
         [](RZXMLElement* root) {
             RZXMLElement* added = CreateRZXMLElement(nullptr);
             ASSERT_TRUE(root->AppendChild(added));
             EXPECT_EQ(root->children[1], added);
         },
         "<r><only/></r>", "<r><only/><></></r>"},
        {u"<r><x/></r>", [](RZXMLElement* root) { ASSERT_TRUE(root->InsertChildCopy(0, root)); },
         "<r><r><x/></r><x/></r>", nullptr},
        {u"<r><a/><b/></r>", [](RZXMLElement* root) { ASSERT_TRUE(root->RemoveChild(0)); }, "<r><b/></r>", nullptr},
        {u"<r><a/><b/><c/><d/><e/></r>",
         [](RZXMLElement* root) {
             while (root->childCount > 1) ASSERT_TRUE(root->RemoveChild(root->childCount - 1));
         },
         "<r><a/></r>", nullptr},
        {u"<r><a/></r>", [](RZXMLElement* root) { ASSERT_TRUE(root->RemoveChild(0)); }, "<r></r>", nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(rzxml_test::Narrow(c.markup));
        RZXMLElement* root = ParseDocument(c.markup);
        if (c.edit != nullptr) c.edit(root);
        EXPECT_EQ(Markup(root), c.expected);
        ExpectSoundBlocks(root);
        RZXMLElement* copy = CreateRZXMLElement(root);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Markup(copy), c.copied != nullptr ? c.copied : c.expected);
        ExpectSoundBlocks(copy);
        DeleteRZXMLElement(root);
        DeleteRZXMLElement(copy);
    }
}

// A chain of one-child elements, parsed and copied: no array has a header,
// and with pages of full size a level takes the element, the tag, the
// name, the place unit and one slot (56 + 40 + 6 + 2 + 8 bytes with 8-byte
// pointers, 36 + 24 + 6 + 2 + 4 with 4-byte ones), with nothing between, so
// each child follows its parent 112 (72) bytes on wherever the page goes on.
TEST(ChildArray, AChainOfOneChildElementsTakesNoHeaders) {
    constexpr int kLevels = 3000;
    std::u16string text;
    for (int i = 0; i < kLevels; ++i) text += u"<a>";
    for (int i = 0; i < kLevels; ++i) text += u"</a>";
    RZXMLElement* parsed = ParseDocument(text);
    RZXMLElement* copied = CreateRZXMLElement(parsed);
    ASSERT_NE(copied, nullptr);
    for (RZXMLElement* root : {parsed, copied}) {
        int levels = 1;
        int tight = 0;
        for (RZXMLElement* e = root; e->childCount > 0; e = e->children[0], ++levels) {
            ASSERT_EQ(e->childCount, 1);
            EXPECT_TRUE(rzxml::IsBareSlot(e->children));
            const char* here = reinterpret_cast<const char*>(e);
            const char* next = reinterpret_cast<const char*>(e->children[0]);
            constexpr std::ptrdiff_t kLevelBytes =
                sizeof(RZXMLElement) + sizeof(RZXMLTag) + 6 + 2 + sizeof(RZXMLElement*);
            static_assert(kLevelBytes == (sizeof(void*) == 8 ? 112 : 72), "the sizes the comment gives");
            if (next - here == kLevelBytes) ++tight;
        }
        EXPECT_EQ(levels, kLevels);
        // Small pages hold a block or two; full ones a few hundred levels.
        if (rzxml::kLargestPageBytes >= 4096) {
            EXPECT_GE(tight, kLevels * 9 / 10);
        }
    }
    DeleteRZXMLElement(parsed);
    DeleteRZXMLElement(copied);
}

// A host swaps the arrays of two trees' elements through the public
// members (a bare slot for an array with a header); each array keeps its
// way back to its own page, and the trees release in either order.
TEST(ChildArray, ArraysMovedBetweenElementsReleaseFromEitherTree) {
    for (int order = 0; order < 2; ++order) {
        RZXMLElement* a = ParseDocument(u"<a><one/></a>");
        RZXMLElement* b = ParseDocument(u"<b><x/><y/><z/></b>");
        ASSERT_TRUE(rzxml::IsBareSlot(a->children));
        ASSERT_FALSE(rzxml::IsBareSlot(b->children));
        std::swap(a->children, b->children);
        std::swap(a->childCount, b->childCount);
        for (RZXMLElement* e : {a, b}) {
            for (int32_t i = 0; i < e->childCount; ++i) e->children[i]->parent = e;
        }
        EXPECT_EQ(rzxml::ChildCapacity(*b), 1);
        EXPECT_EQ(Markup(a), "<a><x/><y/><z/></a>");
        EXPECT_EQ(Markup(b), "<b><one/></b>");
        ASSERT_NE(b->AppendChildCopy(a->children[2]), nullptr);
        EXPECT_EQ(Markup(b), "<b><one/><z/></b>");
        DeleteRZXMLElement(order == 0 ? a : b);
        RZXMLElement* left = order == 0 ? b : a;
        EXPECT_EQ(Markup(left), order == 0 ? "<b><one/><z/></b>" : "<a><x/><y/><z/></a>");
        DeleteRZXMLElement(left);
    }
}

}  // namespace
