// The writers' link check (tree_links.hpp): the walk the writers use, which
// reads each element once and keeps only those with an array of their own,
// answers as the reference walk in document order does, on sound trees of every
// shape and on trees a host damaged at random; ContentEndTags, which
// rides on it, puts back every tag it changed when it refuses a tree; and
// the duplicate test over a child array's slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "rzxml.hpp"

namespace {

// A parsed tree whose public links a test may damage, and which puts them
// back (parent links, arrays, their counts and slots) before it is freed.
class LinkedTree {
public:
    LinkedTree(const rzxml::Library& library, const std::u16string& text) : parsed_(library.Parse(text)) {
        if (!parsed_) return;
        elements_.push_back(parsed_.root.get());
        for (const rzxml::Element element : rzxml::Element(parsed_.root).descendants())
            elements_.push_back(element.get());
        for (RZXMLElement* element : elements_) {
            saved_.push_back({element, element->parent, element->childCount, {}});
            if (element->children != nullptr)
                saved_.back().slots.assign(element->children, element->children + element->childCount);
        }
    }
    LinkedTree(const LinkedTree&) = delete;
    LinkedTree& operator=(const LinkedTree&) = delete;
    ~LinkedTree() { Restore(); }

    void Restore() {
        for (const Links& links : saved_) {
            links.element->parent = links.parent;
            links.element->childCount = links.childCount;
            std::copy(links.slots.begin(), links.slots.end(), links.element->children);
        }
    }
    bool Parsed() const { return static_cast<bool>(parsed_); }
    RZXMLElement* root() const { return parsed_.root.get(); }
    // The root first, then every element in document order.
    const std::vector<RZXMLElement*>& elements() const { return elements_; }

private:
    struct Links {
        RZXMLElement* element;
        RZXMLElement* parent;
        int32_t childCount;
        std::vector<RZXMLElement*> slots;
    };
    rzxml::ParseResult parsed_;
    std::vector<RZXMLElement*> elements_;
    std::vector<Links> saved_;
};

std::u16string Repeat(const std::u16string& piece, int times) {
    std::u16string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Items of one to four levels, some with many children, so that arrays
// hold children at addresses in several rising runs.
std::u16string MixedDocument() {
    std::u16string text = u"<r>";
    for (int i = 0; i < 60; ++i) {
        text += u"<i a='1'>";
        text += Repeat(u"<c/>", i % 7);
        if (i % 3 == 0) text += u"<n><m>t</m><m/></n>";
        if (i % 11 == 0) text += Repeat(u"<w>x</w>", 300);
        text += u"</i>";
    }
    return text + u"</r>";
}

// On sound trees of each shape the fast walk passes, as the reference
// does, and visits every element exactly once.
TEST(TreeLinks, TheWalkVisitsEachElementOnceOnSoundTrees) {
    const rzxml::Library library = rzxml::Library::Linked();
    const int kMany = 100000;
    struct Shape {
        const char* what;
        std::u16string text;
    };
    const std::vector<Shape> shapes = {
        {"one element", u"<r/>"},
        {"mixed", MixedDocument()},
        {"wide", u"<r>" + Repeat(u"<a/>", kMany) + u"</r>"},
        {"deep", Repeat(u"<d>", kMany) + Repeat(u"</d>", kMany)},
    };
    for (const Shape& shape : shapes) {
        const LinkedTree tree(library, shape.text);
        ASSERT_TRUE(tree.Parsed()) << shape.what;
        EXPECT_TRUE(rzxml::detail::TreeLinksAgreeReference(tree.root())) << shape.what;
        EXPECT_TRUE(rzxml::detail::TreeLinksAgree(tree.root())) << shape.what;
        std::map<const RZXMLElement*, int> visits;
        EXPECT_TRUE(rzxml::detail::WalkLinkedTree(tree.root(), [&](RZXMLElement* e) { ++visits[e]; })) << shape.what;
        EXPECT_EQ(visits.size(), tree.elements().size()) << shape.what;
        for (const RZXMLElement* element : tree.elements()) EXPECT_EQ(visits[element], 1) << shape.what;
    }
}

// The damage a host can do through the public members, at random: a parent
// link pointed at any element or at nothing, a slot given any element (the
// root, an ancestor, a sibling, one of another array) or nothing, a count
// made smaller. After each the two checks agree, and ContentEndTags agrees
// with them and, refusing or not, leaves every tag as it found it.
TEST(TreeLinks, TheWalkAnswersAsTheReferenceOnDamagedTrees) {
    const rzxml::Library library = rzxml::Library::Linked();
    LinkedTree tree(library, MixedDocument());
    ASSERT_TRUE(tree.Parsed());
    const std::vector<RZXMLElement*>& elements = tree.elements();
    std::vector<RZXMLElement*> withArrays;
    for (RZXMLElement* element : elements) {
        if (element->children != nullptr && element->childCount > 0) withArrays.push_back(element);
    }
    // Self-closing tags over content, which ContentEndTags changes for a
    // write and puts back.
    std::vector<std::pair<RZXMLTag*, int32_t>> tags;
    for (std::size_t i = 0; i < withArrays.size(); i += 2) withArrays[i]->tag->emptyElement = 1;
    for (RZXMLElement* element : elements) tags.push_back({element->tag, element->tag->emptyElement});

    std::mt19937 random(29);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    auto anyElement = [&]() -> RZXMLElement* {
        const std::size_t i = pick(elements.size() + 1);
        return i == elements.size() ? nullptr : elements[i];
    };
    int refused = 0;
    const int kRounds = 3000;
    for (int round = 0; round < kRounds; ++round) {
        const std::size_t damages = 1 + pick(3);
        for (std::size_t d = 0; d < damages; ++d) {
            RZXMLElement* holder = withArrays[pick(withArrays.size())];
            switch (holder->childCount > 0 ? pick(3) : 0) {
                case 0: elements[pick(elements.size())]->parent = anyElement(); break;
                case 1: holder->children[pick(static_cast<std::size_t>(holder->childCount))] = anyElement(); break;
                default:
                    holder->childCount = static_cast<int32_t>(pick(static_cast<std::size_t>(holder->childCount)));
                    break;
            }
        }
        const bool reference = rzxml::detail::TreeLinksAgreeReference(tree.root());
        EXPECT_EQ(rzxml::detail::TreeLinksAgree(tree.root()), reference) << "round " << round;
        {
            const rzxml::detail::ContentEndTags ready(tree.root(), false);
            EXPECT_EQ(ready.Agrees(), reference) << "round " << round;
        }
        for (const auto& [tag, emptyElement] : tags) EXPECT_EQ(tag->emptyElement, emptyElement) << "round " << round;
        refused += reference ? 0 : 1;
        tree.Restore();
    }
    // Both answers came up often.
    EXPECT_GT(refused, kRounds / 10);
    EXPECT_LT(refused, kRounds - kRounds / 10);
    for (const auto& [tag, emptyElement] : tags) tag->emptyElement = emptyElement;
}

// A deep chain damaged at its far end: a slot there holding the root (with
// or without its parent link led back), or a repeated slot, is found, by both checks, however deep.
TEST(TreeLinks, DamageAtTheBottomOfADeepChainIsFound) {
    const rzxml::Library library = rzxml::Library::Linked();
    const int kDepth = 100000;
    LinkedTree tree(library, Repeat(u"<d>", kDepth) + u"<e/><e/>" + Repeat(u"</d>", kDepth));
    ASSERT_TRUE(tree.Parsed());
    RZXMLElement* bottom = tree.elements()[static_cast<std::size_t>(kDepth) - 1];
    ASSERT_EQ(bottom->childCount, 2);
    struct Case {
        const char* what;
        RZXMLElement* slot;
        bool linkedBack;  // the slot's element given a parent link to the bottom
    };
    const std::vector<Case> cases = {
        {"the root", tree.root(), false},
        {"the root, linked back", tree.root(), true},
        {"the other slot's element", bottom->children[0], false},
    };
    for (const Case& c : cases) {
        bottom->children[1] = c.slot;
        if (c.linkedBack) c.slot->parent = bottom;
        EXPECT_FALSE(rzxml::detail::TreeLinksAgreeReference(tree.root())) << c.what;
        EXPECT_FALSE(rzxml::detail::TreeLinksAgree(tree.root())) << c.what;
        tree.Restore();
        EXPECT_TRUE(rzxml::detail::TreeLinksAgree(tree.root())) << c.what;
    }
}

// The link check's duplicate test over arrays of slots in every order it
// tells apart: one rising run, runs apart or overlapping in their address
// ranges, a duplicate inside one run's range or at the heads of two, null
// slots, and more runs than it merges (sorted then). The slots are only
// compared, never read.
TEST(TreeLinks, AllDistinctFindsEveryRepeatedSlot) {
    static char memory[1 << 12];
    auto at = [](int i) { return i < 0 ? nullptr : reinterpret_cast<RZXMLElement*>(memory + 8 * i); };
    std::vector<int> falling(200);
    for (int i = 0; i < 200; ++i) falling[i] = 199 - i;
    std::vector<int> fallingRepeat = falling;
    fallingRepeat[150] = fallingRepeat[3];
    struct Case {
        const char* what;
        std::vector<int> slots;  // -1: a null slot
        bool distinct;
    };
    const std::vector<Case> cases = {
        {"empty", {}, true},
        {"rising", {1, 2, 5, 9}, true},
        {"nulls among rising", {-1, 1, -1, 2, -1}, true},
        {"two runs apart", {10, 11, 12, 1, 2, 3}, true},
        {"two runs interleaved", {1, 3, 5, 2, 4, 6}, true},
        {"a repeat in interleaved runs", {1, 3, 5, 2, 3, 6}, false},
        {"a repeat at the heads", {4, 5, 4, 6}, false},
        {"a repeat at the ends", {1, 2, 9, 3, 9}, false},
        {"neighbours", {7, 7}, false},
        {"a repeat across nulls", {2, -1, 2}, false},
        {"runs overlapping in part", {1, 2, 6, 7, 3, 4, 8, 9}, true},
        {"a repeat where runs overlap", {1, 2, 6, 7, 3, 6, 8}, false},
        {"a run's head repeats another's tail", {5, 6, 9, 9, 10}, false},
        {"three runs apart, out of order", {20, 21, 1, 2, 10, 11}, true},
        {"the last run's head repeats", {5, 9, 1, 5}, false},
        {"falling: a run each, sorted", falling, true},
        {"falling with a repeat", fallingRepeat, false},
    };
    rzxml::detail::DistinctScratch scratch;
    for (const Case& c : cases) {
        std::vector<RZXMLElement*> slots;
        for (int i : c.slots) slots.push_back(at(i));
        EXPECT_EQ(rzxml::detail::AllDistinct(slots.data(), static_cast<int32_t>(slots.size()), &scratch), c.distinct)
            << c.what;
    }
}

}  // namespace

// A host that shortens a body text in place by writing a terminator into it
// and leaves the length member: the layer's view and the library's writer
// both take as many units as the length says (rzxml.h: the length member
// gives the units its string holds), so the view is what is written, and the
// write stays within its measure.
TEST(TreeLinks, LengthMembersAreReadAsTheLibraryWritesThem) {
    RZXMLElement* element = CreateRZXMLElement(nullptr);
    element->tag = CreateRZXMLTag();
    element->tag->SetName(u"e");
    element->SetBodyText(u"body");
    element->bodyText[2] = 0;
    EXPECT_EQ(rzxml::detail::BodyText(element), std::u16string(u"bo\0y", 4));
    const int32_t length = element->GetSerializedLength();
    std::vector<WideChar> buffer(static_cast<std::size_t>(length) + 2, u'#');
    EXPECT_EQ(element->ToString(buffer.data()), length);
    EXPECT_EQ(std::u16string(buffer.data(), static_cast<std::size_t>(length)), std::u16string(u"<e>bo\0y</e>", 11));
    EXPECT_EQ(buffer[static_cast<std::size_t>(length) + 1], u'#');
    DeleteRZXMLElement(element);
}
