// Trees whose members a host rewrote: parent links pointed elsewhere, a
// slot repeated, a slot holding an ancestor. Every operation that walks a
// tree must end, stay within its measure and release each object once.
// Each case runs under a watchdog, since the fault these tests catch is a
// walk that goes round for ever.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rzxml.h"
#include "support/wide.h"

namespace {

using rzxml_test::Narrow;

// Aborts the test program when the scope lasts longer than its limit.
class Watchdog {
public:
    explicit Watchdog(std::string what, int seconds = 10)
        : what_(std::move(what)), thread_([this, seconds] { Watch(seconds); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        woken_.notify_one();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void Watch(int seconds) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!woken_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
            fprintf(stderr, "\n%s did not end within %d s\n", what_.c_str(), seconds);
            fflush(stderr);
            abort();
        }
    }

    std::string what_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool done_ = false;
    std::thread thread_;
};

RZXMLElement* ParseTree(const char16_t* markup) {
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    EXPECT_TRUE(root->Parse(markup, &position, -1));
    return root;
}

// The element down the path of child indexes from root.
RZXMLElement* At(RZXMLElement* root, std::initializer_list<int> path) {
    RZXMLElement* element = root;
    for (int index : path) element = element->children[index];
    return element;
}

// Member writes that can be undone, so that a test may end with the tree
// as the library made it and release it through the regular way too.
class Damage {
public:
    void SetParent(RZXMLElement* element, RZXMLElement* parent) {
        undo_.push_back([element, old = element->parent] { element->parent = old; });
        element->parent = parent;
    }
    void SetSlot(RZXMLElement* element, int index, RZXMLElement* child) {
        RZXMLElement* old = element->children[index];
        undo_.push_back([element, index, old] { element->children[index] = old; });
        orphans_.push_back(old);
        element->children[index] = child;
    }
    void Undo() {
        for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) (*it)();
        undo_.clear();
        orphans_.clear();
    }
    // Releases what the slots written held before, which no tree holds now.
    void ReleaseOrphans() {
        for (RZXMLElement* orphan : orphans_) {
            orphan->parent = nullptr;
            DeleteRZXMLElement(orphan);
        }
        orphans_.clear();
        undo_.clear();
    }

private:
    std::vector<std::function<void()>> undo_;
    std::vector<RZXMLElement*> orphans_;
};

// One row of damage: the markup, what is written into the parsed tree,
// and the text a walk by the arrays gives (null where a slot holds an
// ancestor and no text is expected, only an end).
struct DamageCase {
    const char* name;
    const char16_t* markup;
    void (*damage)(RZXMLElement* root, Damage& damage);
    const char16_t* text;
    int matches;  // what Select("*", recursive) finds; -1 where it fails
};

const DamageCase kCases[] = {
    {"ParentLinkToEarlierSibling", u"<r><e><x/></e><s><t/></s></r>",
     [](RZXMLElement* r, Damage& d) {
         d.SetParent(At(r, {1, 0}), At(r, {0}));
     },
     u"<r><e><x/></e><s><t/></s></r>", 4},
    {"ParentLinkOfInnerElementToEarlierSibling", u"<r><e><x/></e><s><t><u/></t></s></r>",
     [](RZXMLElement* r, Damage& d) {
         d.SetParent(At(r, {1, 0}), At(r, {0}));
     },
     u"<r><e><x/></e><s><t><u/></t></s></r>", 5},
    {"ParentLinkCycleInsideASubtree", u"<r><a><b><c><d/></c></b></a><z/></r>",
     [](RZXMLElement* r, Damage& d) {
         d.SetParent(At(r, {0}), At(r, {0, 0, 0}));
         d.SetParent(At(r, {0, 0}), At(r, {0}));
     },
     u"<r><a><b><c><d/></c></b></a><z/></r>", 5},
    {"ParentLinkCycleOfTwo", u"<r><a><b><c/></b></a></r>",
     [](RZXMLElement* r, Damage& d) {
         d.SetParent(At(r, {0}), At(r, {0, 0}));
         d.SetParent(At(r, {0, 0}), At(r, {0}));
     },
     u"<r><a><b><c/></b></a></r>", 3},
    {"SlotHoldingTheSameElementTwice", u"<r><s><a><k/></a><b/></s></r>",
     [](RZXMLElement* r, Damage& d) {
         d.SetSlot(At(r, {0}), 1, At(r, {0, 0}));
     },
     u"<r><s><a><k/></a><a><k/></a></s></r>", 5},
    {"SlotHoldingALeafTwice", u"<r><s><a/><b/></s></r>",
     [](RZXMLElement* r, Damage& d) {
         d.SetSlot(At(r, {0}), 1, At(r, {0, 0}));
     },
     u"<r><s><a/><a/></s></r>", 3},
    {"ParentLinkToADescendant", u"<r><a><b><c><d/></c></b></a><z/></r>",
     [](RZXMLElement* r, Damage& d) {
         d.SetParent(At(r, {0}), At(r, {0, 0, 0}));
     },
     u"<r><a><b><c><d/></c></b></a><z/></r>", 5},
    {"SlotHoldingAnAncestor", u"<r><a><b><c/></b></a><z/></r>",
     [](RZXMLElement* r, Damage& d) {
         d.SetSlot(At(r, {0, 0}), 0, At(r, {0}));
     },
     nullptr, -1},
    {"SlotHoldingTheRoot", u"<r><a><b/></a></r>", [](RZXMLElement* r, Damage& d) { d.SetSlot(At(r, {0}), 0, r); },
     nullptr, -1},
    {"SlotHoldingTheRootWhoseParentLinkAgrees", u"<r><a><b/></a></r>",
     [](RZXMLElement* r, Damage& d) {
         d.SetSlot(At(r, {0}), 0, r);
         d.SetParent(r, At(r, {0}));
     },
     nullptr, -1},
    {"SlotsDoublingAtEveryLevel",
     u"<r><a><b><c><d><e><f><g><h><i><j><k/><x/></j><x/></i><x/></h><x/></g><x/></f><x/>"
     u"</e><x/></d><x/></c><x/></b><x/></a><x/></r>",
     [](RZXMLElement* r, Damage& d) {
         for (RZXMLElement* e = r; e->childCount == 2; e = e->children[0]) d.SetSlot(e, 1, e->children[0]);
     },
     nullptr, -1},
};

class Damaged : public testing::TestWithParam<DamageCase> {};

// The units past the end of every write, which must stay as they were.
constexpr int32_t kGuard = 16;
constexpr WideChar kUntouched = u'#';

// Measure, ToString and Serialize at an offset: each ends, and no writer
// writes more than the measure said, nor outside its buffer.
void CheckWriters(RZXMLElement* root, const char16_t* text) {
    const int32_t length = root->GetSerializedLength();
    ASSERT_GE(length, 0);
    if (text != nullptr) {
        EXPECT_EQ(length, static_cast<int32_t>(std::u16string(text).size()));
    }
    std::vector<WideChar> buffer(static_cast<size_t>(length) + 1 + kGuard, kUntouched);
    const int32_t written = root->ToString(buffer.data());
    EXPECT_LE(written, length);
    for (int32_t i = length + 1; i < length + 1 + kGuard; ++i) ASSERT_EQ(buffer[i], kUntouched) << "past " << i;
    if (text != nullptr) {
        EXPECT_EQ(Narrow(buffer.data()), Narrow(text));
    }

    constexpr int32_t kOffset = 5;
    std::vector<WideChar> placed(static_cast<size_t>(length) + kOffset + kGuard, kUntouched);
    int32_t position = kOffset;
    root->Serialize(placed.data(), &position);
    EXPECT_GE(position, kOffset);
    EXPECT_LE(position - kOffset, length);
    for (int32_t i = 0; i < kOffset; ++i) ASSERT_EQ(placed[i], kUntouched);
    for (int32_t i = kOffset + length; i < kOffset + length + kGuard; ++i) ASSERT_EQ(placed[i], kUntouched);
}

void CheckOutline(RZXMLElement* root) {
    std::vector<WideChar> outline(1 << 16, 0);
    EXPECT_TRUE(root->AppendOutline(outline.data()));
    EXPECT_EQ(outline.back(), 0);
}

// The copies: whole, by the factory, and into another element.
void CheckCopies(RZXMLElement* root, const char16_t* text) {
    RZXMLElement* copy = CreateRZXMLElement(root);
    if (text != nullptr) {
        ASSERT_NE(copy, nullptr);
        std::vector<WideChar> buffer(static_cast<size_t>(copy->GetSerializedLength()) + 1);
        copy->ToString(buffer.data());
        EXPECT_EQ(Narrow(buffer.data()), Narrow(text));
    }
    DeleteRZXMLElement(copy);
    RZXMLElement* holder = CreateRZXMLElement(nullptr);
    RZXMLElement* appended = holder->AppendChildCopy(root);
    if (text != nullptr) {
        EXPECT_NE(appended, nullptr);
    }
    const bool inserted = holder->InsertChildCopy(0, root);
    if (text != nullptr) {
        EXPECT_TRUE(inserted);
    }
    DeleteRZXMLElement(holder);
}

void CheckSelect(RZXMLElement* root, int matches) {
    RZXMLListElement* list = CreateRZXMLListElement();
    const bool found = list->Select(u"*", root, true, u"", u"");
    if (matches >= 0) {
        EXPECT_TRUE(found);
        EXPECT_EQ(list->count, matches);
    } else {
        EXPECT_FALSE(found);
    }
    RZXMLListElement* refined = CreateRZXMLListElement();
    refined->Refine(list, u"", u"");
    DeleteRZXMLListElement(refined);
    list->Select(u"*", root, false, u"", u"");
    DeleteRZXMLListElement(list);
}

TEST_P(Damaged, EveryWalkEndsWithinItsMeasure) {
    const DamageCase& c = GetParam();
    RZXMLElement* root = ParseTree(c.markup);
    Damage damage;
    c.damage(root, damage);
    {
        Watchdog watchdog(std::string(c.name) + ": the walks");
        CheckWriters(root, c.text);
        CheckOutline(root);
        CheckCopies(root, c.text);
        CheckSelect(root, c.matches);
    }
    damage.Undo();
    DeleteRZXMLElement(root);
}

// Released with the damage in place: each object goes once (AddressSanitizer
// sees a second release, the leak check one missed).
TEST_P(Damaged, ReleaseFreesEachObjectOnce) {
    const DamageCase& c = GetParam();
    RZXMLElement* root = ParseTree(c.markup);
    Damage damage;
    c.damage(root, damage);
    root->parent = nullptr;  // a root whose parent link a slot's element would have kept it
    {
        Watchdog watchdog(std::string(c.name) + ": the release");
        DeleteRZXMLElement(root);
    }
    damage.ReleaseOrphans();
}

INSTANTIATE_TEST_SUITE_P(Rows, Damaged, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DamageCase>& row) { return std::string(row.param.name); });

// Forty levels whose second slot repeats the first: 2^40 ways down by the
// arrays, so only a walk bounded by the tree's real size ends. The writers,
// the copies, Select and the release must each end at once.
TEST(DamagedDoubling, FortyLevelsOfRepeatedSlotsEndInTime) {
    std::u16string markup;
    constexpr int kLevels = 40;
    for (int i = 0; i < kLevels; ++i) markup += u"<e>";
    for (int i = 0; i < kLevels; ++i) markup += u"</e><x/>";
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    ASSERT_TRUE(root->Parse((u"<r>" + markup + u"</r>").c_str(), &position, -1));
    Damage damage;
    for (RZXMLElement* e = root; e->childCount == 2; e = e->children[0]) damage.SetSlot(e, 1, e->children[0]);
    {
        Watchdog watchdog("forty levels of repeated slots");
        CheckWriters(root, nullptr);
        CheckOutline(root);
        CheckCopies(root, nullptr);
        CheckSelect(root, -1);
        DeleteRZXMLElement(root);
    }
    damage.ReleaseOrphans();
}

// A new element appended to parent: made on its own, so it has a page to
// itself, and a release that gave it back and then read it again would
// read memory the allocator already has.
RZXMLElement* LoneChild(RZXMLElement* parent) {
    RZXMLElement* child = CreateRZXMLElement(nullptr);
    EXPECT_TRUE(parent->AppendChild(child));
    return child;
}

// Trees of elements each on a page of its own, a slot of which a host
// pointed at an element the release meets earlier: it must pass the slot
// by without freeing the element again, and tell so without reading
// memory that went back to the allocator (AddressSanitizer sees both).
struct LoneCase {
    const char* name;
    void (*build)(RZXMLElement* root, Damage& damage);
};

const LoneCase kLoneCases[] = {
    {"SlotHoldsAnElementOfAnEarlierSubtree",
     [](RZXMLElement* r, Damage& d) {
         RZXMLElement* x = LoneChild(LoneChild(r));
         LoneChild(x);
         RZXMLElement* b = LoneChild(r);
         LoneChild(b);
         d.SetSlot(b, 0, x);
     }},
    {"SlotAtTheEndOfAChainOfLastChildrenHoldsItsTop",
     [](RZXMLElement* r, Damage& d) {
         RZXMLElement* top = LoneChild(r);
         RZXMLElement* bottom = LoneChild(LoneChild(top));
         LoneChild(bottom);
         d.SetSlot(bottom, 0, top);
     }},
    {"SlotHoldsTheReleasedRoot",
     [](RZXMLElement* r, Damage& d) {
         RZXMLElement* b = LoneChild(LoneChild(r));
         LoneChild(b);
         d.SetSlot(b, 0, r);
     }},
    {"LaterSlotRepeatsAReleasedSibling",
     [](RZXMLElement* r, Damage& d) {
         LoneChild(LoneChild(r));
         LoneChild(LoneChild(r));
         d.SetSlot(r, 1, r->children[0]);
     }},
};

TEST(DamagedLonePages, ReleasePassesBySlotsOfWhatItReleasedAlready) {
    for (const LoneCase& c : kLoneCases) {
        SCOPED_TRACE(c.name);
        RZXMLElement* root = CreateRZXMLElement(nullptr);
        Damage damage;
        c.build(root, damage);
        {
            Watchdog watchdog(std::string(c.name) + ": the release");
            DeleteRZXMLElement(root);
        }
        damage.ReleaseOrphans();
    }
}

// Parent links that come round in a circle above an element: the outline
// counts its depth by them, and AppendChild climbs them for its check.
TEST(DamagedAncestors, ACircleOfParentLinksAboveEndsTheClimbs) {
    RZXMLElement* root = ParseTree(u"<r><a><b><c/></b></a></r>");
    RZXMLElement* a = At(root, {0});
    RZXMLElement* b = At(root, {0, 0});
    Damage damage;
    damage.SetParent(a, b);
    {
        Watchdog watchdog("climbs through a circle of parent links");
        std::vector<WideChar> outline(256, 0);
        EXPECT_TRUE(b->AppendOutline(outline.data()));
        // b, then a, then b again: two distinct ancestors, depth three.
        EXPECT_EQ(Narrow(outline.data()), Narrow(u"3b\n4c\n"));
        RZXMLElement* loose = ParseTree(u"<n><m/></n>");
        EXPECT_TRUE(b->AppendChild(loose));
    }
    damage.Undo();
    DeleteRZXMLElement(root);
}

// Removal from an element whose child's parent link points at an earlier
// sibling: the child goes, and so does a sibling whose subtree holds such a
// child, while that subtree itself stays (moved as it is, not copied).
TEST(DamagedRemoval, AChildWhoseParentLinkPointsElsewhere) {
    RZXMLElement* root = ParseTree(u"<r><e><x/></e><s><t/></s></r>");
    Damage damage;
    damage.SetParent(At(root, {1, 0}), At(root, {0}));
    Watchdog watchdog("removal from a tree with a parent link to an earlier sibling");
    EXPECT_TRUE(root->RemoveChild(0));
    CheckWriters(root, u"<r><s><t/></s></r>");
    EXPECT_TRUE(At(root, {0})->RemoveChildren(nullptr));
    CheckWriters(root, u"<r><s></s></r>");
    DeleteRZXMLElement(root);
}

// Removal where a slot holds the same element as the one before it: the
// slot goes, and the element stays, since the other slot still holds it.
TEST(DamagedRemoval, AnElementThatTwoSlotsHold) {
    RZXMLElement* root = ParseTree(u"<r><a><k/></a><b/><c/></r>");
    Damage damage;
    damage.SetSlot(root, 1, At(root, {0}));
    Watchdog watchdog("removal of an element two slots hold");
    EXPECT_TRUE(root->RemoveChild(1));
    CheckWriters(root, u"<r><a><k/></a><c/></r>");
    damage.ReleaseOrphans();
    EXPECT_TRUE(root->RemoveChildren(u"a"));
    CheckWriters(root, u"<r><c/></r>");
    DeleteRZXMLElement(root);
}

TEST(DamagedRemoval, RemoveChildrenOfAnElementThatTwoSlotsHold) {
    RZXMLElement* root = ParseTree(u"<r><a><k/></a><b/><c/></r>");
    Damage damage;
    damage.SetSlot(root, 2, At(root, {0}));
    Watchdog watchdog("RemoveChildren of an element two slots hold");
    EXPECT_TRUE(root->RemoveChildren(u"a"));
    CheckWriters(root, u"<r><b/></r>");
    damage.ReleaseOrphans();
    DeleteRZXMLElement(root);
}

// A null slot a host wrote among the later siblings: RemoveChild moves a new
// element without a tag down in its place, RemoveChildren drops it.
TEST(DamagedRemoval, NullSlotsAmongTheLaterSiblings) {
    Damage damage;
    RZXMLElement* root = ParseTree(u"<r><a/><b/><c/></r>");
    damage.SetSlot(root, 1, nullptr);
    EXPECT_TRUE(root->RemoveChild(0));
    ASSERT_EQ(root->childCount, 2);
    EXPECT_EQ(root->children[0]->tag, nullptr);
    CheckWriters(root, u"<r><c/></r>");
    damage.ReleaseOrphans();
    DeleteRZXMLElement(root);

    root = ParseTree(u"<r><a/><b/><c/></r>");
    damage.SetSlot(root, 1, nullptr);
    EXPECT_TRUE(root->RemoveChildren(u"a"));
    ASSERT_EQ(root->childCount, 1);
    CheckWriters(root, u"<r><c/></r>");
    damage.ReleaseOrphans();
    DeleteRZXMLElement(root);
}

}  // namespace
