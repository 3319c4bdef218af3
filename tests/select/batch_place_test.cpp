// Select and Refine place all their matches at once; the list must come
// out exactly as one AddElement per match would leave it: items, order
// (ties included), count, capacity and result. Compared on random trees
// with many equal values, both orders, valueless items, duplicates and
// lists that the host filled in another order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fixture_tree.h"
#include "select/batch_place.h"
#include "select/select_calls.h"
#include "support/select_reference.h"
#include "select_support.h"
#include "support/build_paths.h"
#include "support/failing_allocator.h"
#include "support/tree_check.h"

using rzxml::Placement;
using rzxml_test::AddAttribute;
using rzxml_test::AddEach;
using rzxml_test::Difference;
using rzxml_test::FailingAllocator;
using rzxml_test::ListPtr;
using rzxml_test::ListState;
using rzxml_test::NewList;
using rzxml_test::Passing;
using rzxml_test::Show;
using rzxml_test::Snapshot;
using rzxml_test::TreePtr;

namespace {

std::u16string Digits(unsigned n) {
    std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

const char16_t* const kKeys[] = {nullptr, u"k", u"k DESC", u"x", u"k desc"};
const char16_t* const kConditions[] = {nullptr, u"attrib.k", u"attrib.k.value>'1'", u"attrib.c.value='1'",
                                       u"body.text='*'"};

// A tree of about size elements under r, most named item, with attribute k
// from few distinct numbers in several forms (sometimes without a value,
// sometimes twice, sometimes missing), c from 0..2 and x only now and then. With nameless,
// a few elements lose their tag's name.
TreePtr RandomTree(std::mt19937& rng, int size, int distinct, bool nameless) {
    TreePtr root = rzxml_test::BuildTree("r");
    std::vector<RZXMLElement*> open{root.get()};
    for (int i = 0; i < size; ++i) {
        // Mostly among the latest elements, so that the tree gets deep too.
        size_t back = rng() % 4 == 0 ? rng() % open.size() : open.size() - 1 - rng() % std::min<size_t>(open.size(), 8);
        RZXMLElement* child = rzxml_test::AddChild(open[back], rng() % 4 == 0 ? u"other" : u"item");
        unsigned roll = rng() % 20;
        std::u16string value = Digits(rng() % static_cast<unsigned>(distinct));
        // Some values agree in their first eight units and differ after
        // them; some have units above 0xFF, or the highest unit of all.
        unsigned form = rng() % 8;
        if (form == 0) value = u"samesame" + value;
        if (form == 1) value = std::u16string(1, static_cast<char16_t>(0x100 + rng() % 3)) + value;
        if (form == 2 && rng() % 4 == 0) value = std::u16string(1, u'\xFFFF') + value;
        if (roll < 15) AddAttribute(child, u"k", value.c_str());
        if (roll == 15) AddAttribute(child, u"k", nullptr);
        if (roll == 16) AddAttribute(child, u"k", u"");
        if (roll < 3) AddAttribute(child, u"k", u"0");  // a second k: the first one counts
        AddAttribute(child, u"c", Digits(rng() % 3).c_str());
        if (rng() % 10 == 0) AddAttribute(child, u"x", value.c_str());
        if (nameless && rng() % 500 == 0) child->tag->SetName(nullptr);
        open.push_back(child);
    }
    return root;
}

std::vector<RZXMLElement*> Items(const RZXMLListElement* list) { return Snapshot(list, false).items; }

ListState SelectWith(Placement placement, RZXMLElement* root, const char16_t* pattern, bool recursive,
                     const char16_t* condition, const char16_t* key) {
    ListPtr list = NewList();
    list->AddElement(root, nullptr, false);  // to be replaced
    bool result = rzxml::RunSelect(*list, pattern, root, recursive, condition, key, placement);
    return Snapshot(list.get(), result);
}

void CompareSelect(RZXMLElement* root, bool recursive, const char16_t* condition, const char16_t* key,
                   const std::string& where) {
    ListState batched = SelectWith(Placement::Batched, root, u"item", recursive, condition, key);
    ListState single = SelectWith(Placement::OneByOneReference, root, u"item", recursive, condition, key);
    std::string context =
        where + " condition " + Show(condition) + " key " + Show(key) + (recursive ? " recursive" : "");
    ASSERT_EQ(Difference(single, batched), "") << context;

    // Independently: the unsorted matches, added one by one by a host.
    ListState unsorted = SelectWith(Placement::OneByOneReference, root, u"item", recursive, condition, nullptr);
    ListPtr byHost = NewList();
    AddEach(byHost.get(), unsorted.items, key, false);
    ListState hosted = Snapshot(byHost.get(), unsorted.result);
    ASSERT_EQ(Difference(hosted, batched), "") << context << " (host's additions)";
}

TEST(BatchPlacement, SelectGivesTheListOfOneAdditionPerMatch) {
    const int sizes[] = {0, 1, 2, 7, 60, 2500, 4100};
    const int distincts[] = {1, 3, 40};
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        for (int size : sizes) {
            for (int distinct : distincts) {
                std::mt19937 rng(seed * 1000 + static_cast<uint32_t>(size * 7 + distinct));
                TreePtr root = RandomTree(rng, size, distinct, seed == 3);
                std::string where = "seed " + std::to_string(seed) + " size " + std::to_string(size) + " distinct " +
                                    std::to_string(distinct);
                for (const char16_t* condition : kConditions) {
                    for (const char16_t* key : kKeys) {
                        CompareSelect(root.get(), true, condition, key, where);
                        CompareSelect(root.get(), false, condition, key, where);
                    }
                }
            }
        }
    }
}

// The list a Refine starts from; each is made the same way twice.
enum class Start { Empty, RefinedWithTheKey, HostOrder, FullArray };

ListPtr StartList(Start start, const std::vector<RZXMLElement*>& pool, const char16_t* key) {
    ListPtr list = NewList();
    switch (start) {
        case Start::Empty: break;
        case Start::RefinedWithTheKey: {
            // Every third element of the pool, as a Refine with this key leaves it.
            std::vector<RZXMLElement*> some;
            for (size_t i = 0; i < pool.size(); i += 3) some.push_back(pool[i]);
            AddEach(list.get(), some, key, true);
            break;
        }
        case Start::HostOrder:
            // Reverse document order: out of the key's order for most keys;
            // the host has added the last element twice.
            for (size_t i = pool.size(); i-- > pool.size() / 2;) list->AddElement(pool[i], nullptr, false);
            if (!pool.empty()) list->AddElement(pool.back(), nullptr, false);
            break;
        case Start::FullArray:
            // Exactly one step of slots in use, so the first addition grows
            // the array even when it is then refused as a duplicate.
            for (size_t i = 0; i < pool.size() && list->count < 2000; ++i) list->AddElement(pool[i], key, false);
            break;
    }
    return list;
}

void CompareRefine(Start start, const std::vector<RZXMLElement*>& pool, const std::vector<RZXMLElement*>& source,
                   const char16_t* condition, const char16_t* key, const std::string& where) {
    std::string context = where + " start " + std::to_string(static_cast<int>(start)) + " condition " +
                          Show(condition) + " key " + Show(key);
    ListPtr sourceList = NewList();
    for (RZXMLElement* e : source) sourceList->AddElement(e, nullptr, false);

    ListPtr batchedList = StartList(start, pool, key);
    bool batchedResult = rzxml::RunRefine(*batchedList, sourceList.get(), condition, key, Placement::Batched);
    ListState batched = Snapshot(batchedList.get(), batchedResult);

    ListPtr singleList = StartList(start, pool, key);
    bool singleResult = rzxml::RunRefine(*singleList, sourceList.get(), condition, key, Placement::OneByOneReference);
    ASSERT_EQ(Difference(Snapshot(singleList.get(), singleResult), batched), "") << context;

    ListPtr hostList = StartList(start, pool, key);
    bool hostResult = AddEach(hostList.get(), Passing(source, condition), key, true);
    ASSERT_EQ(Difference(Snapshot(hostList.get(), hostResult), batched), "") << context << " (host's additions)";

    // Once more from the same source: every candidate is now a duplicate.
    bool again = rzxml::RunRefine(*batchedList, sourceList.get(), condition, key, Placement::Batched);
    singleResult = rzxml::RunRefine(*singleList, sourceList.get(), condition, key, Placement::OneByOneReference);
    ASSERT_EQ(Difference(Snapshot(singleList.get(), singleResult), Snapshot(batchedList.get(), again)), "")
        << context << " (second refine)";

    // The list as its own source, before and after the refines: nothing
    // but duplicates, which still grow a full array.
    for (int round = 0; round < 2; ++round) {
        if (round == 0) {
            batchedList = StartList(start, pool, key);
            singleList = StartList(start, pool, key);
        }
        again = rzxml::RunRefine(*batchedList, batchedList.get(), condition, key, Placement::Batched);
        singleResult = rzxml::RunRefine(*singleList, singleList.get(), condition, key, Placement::OneByOneReference);
        ASSERT_EQ(Difference(Snapshot(singleList.get(), singleResult), Snapshot(batchedList.get(), again)), "")
            << context << " (own source, round " << round << ")";
    }
}

TEST(BatchPlacement, RefineGivesTheListOfOneAdditionPerMatch) {
    const char16_t* const conditions[] = {u"attrib.k", u"attrib.c.value<>'2'", u"attrib.*"};
    const int sizes[] = {1, 9, 300, 4500};
    for (uint32_t seed = 1; seed <= 2; ++seed) {
        for (int size : sizes) {
            std::mt19937 rng(seed * 77 + static_cast<uint32_t>(size));
            TreePtr root = RandomTree(rng, size, size > 100 ? 12 : 3, false);
            ListPtr all = NewList();
            all->Select(u"*", root.get(), true, nullptr, nullptr);
            std::vector<RZXMLElement*> pool = Items(all.get());
            // A source in a shuffled order that holds some elements twice.
            std::vector<RZXMLElement*> source = pool;
            for (size_t i = 0; i < pool.size(); i += 5) source.push_back(pool[i]);
            std::shuffle(source.begin(), source.end(), rng);
            std::string where = "seed " + std::to_string(seed) + " size " + std::to_string(size);
            for (Start start : {Start::Empty, Start::RefinedWithTheKey, Start::HostOrder, Start::FullArray}) {
                for (const char16_t* condition : conditions) {
                    for (const char16_t* key : kKeys) CompareRefine(start, pool, source, condition, key, where);
                }
            }
        }
    }
}

// Every probe outcome of the ordered insertion follows from two counts:
// checked against the insertion itself on lists of ranks 0..3.
TEST(BatchPlacement, ReplayedPositionIsWhereTheInsertionPutsIt) {
    std::vector<TreePtr> keep;
    std::vector<RZXMLElement*> byRank;
    for (char16_t r = u'0'; r <= u'4'; ++r) {
        keep.push_back(rzxml_test::BuildTree("e"));
        const char16_t value[] = {r, 0};
        AddAttribute(keep.back().get(), u"k", value);
    }
    std::mt19937 rng(5);
    for (int round = 0; round < 3000; ++round) {
        int32_t count = static_cast<int32_t>(rng() % 40);
        std::vector<int> ranks(static_cast<size_t>(count));
        for (int& r : ranks) r = static_cast<int>(rng() % 4);
        std::sort(ranks.begin(), ranks.end());
        ListPtr list = NewList();
        for (int r : ranks) list->AddElement(keep[static_cast<size_t>(r)].get(), nullptr, false);
        int value = static_cast<int>(rng() % 5);
        int32_t below = static_cast<int32_t>(std::lower_bound(ranks.begin(), ranks.end(), value) - ranks.begin());
        int32_t upTo = static_cast<int32_t>(std::upper_bound(ranks.begin(), ranks.end(), value) - ranks.begin());
        // A fresh element of that value, to find where it lands.
        TreePtr probe = rzxml_test::BuildTree("p");
        const char16_t text[] = {static_cast<char16_t>(u'0' + value), 0};
        AddAttribute(probe.get(), u"k", text);
        ASSERT_TRUE(list->AddElement(probe.get(), u"k", false));
        int32_t landed = 0;
        while (list->items[landed] != probe.get()) ++landed;
        ASSERT_EQ(rzxml::ReplayPosition(count, below, upTo), landed)
            << "count " << count << " below " << below << " upTo " << upTo;
    }
}

// Allocation failures at every point of a call, one at a time and from
// there on: false, nothing leaked, and the list exactly as the additions
// leave it when the array cannot grow beyond what it reached.
struct SweepCase {
    const char16_t* condition;
    const char16_t* key;
    bool sticky;
};

const SweepCase kSweeps[] = {{u"attrib.k", u"k", false},
                             {u"attrib.k", u"k DESC", true},
                             {u"attrib.c.value<>'1'", u"k", true},
                             {u"attrib.k.value>'1'", nullptr, false}};

TEST(BatchPlacement, SelectWithoutMemoryLeavesWhatTheAdditionsLeave) {
    std::mt19937 rng(11);
    TreePtr root = RandomTree(rng, 5000, 6, false);
    for (const SweepCase& c : kSweeps) {
        ListState unsorted = SelectWith(Placement::OneByOneReference, root.get(), u"item", true, c.condition, nullptr);
        ListPtr counted = NewList();
        FailingAllocator::Arm(0);
        counted->Select(u"item", root.get(), true, c.condition, c.key);
        int64_t total = FailingAllocator::Disarm();
        for (int64_t n = 1; n <= total; ++n) {
            ListPtr list = NewList();
            list->AddElement(root.get(), nullptr, false);
            FailingAllocator::Arm(n, c.sticky);
            bool result = list->Select(u"item", root.get(), true, c.condition, c.key);
            FailingAllocator::Disarm();
            ListPtr reference = NewList();
            bool expected = AddEach(reference.get(), unsorted.items, c.key, false, list->capacity);
            ASSERT_EQ(Difference(Snapshot(reference.get(), expected), Snapshot(list.get(), result)), "")
                << "failing allocation " << n << " key " << Show(c.key);
        }
        // The scratch for the condition, the list's steps and, with a key,
        // the gathering and placing (of a build that has them).
        EXPECT_GE(total, 1 + (unsorted.count + 1999) / 2000 + (c.key == nullptr || !rzxml_test::kFastPaths ? 0 : 2));
    }
}

TEST(BatchPlacement, RefineWithoutMemoryLeavesWhatTheAdditionsLeave) {
    std::mt19937 rng(12);
    TreePtr root = RandomTree(rng, 6000, 6, false);
    ListPtr all = NewList();
    all->Select(u"*", root.get(), true, nullptr, nullptr);
    std::vector<RZXMLElement*> pool = Items(all.get());
    for (const SweepCase& c : kSweeps) {
        std::vector<RZXMLElement*> passing = Passing(pool, c.condition);
        // Count the calls of a run that fails nothing.
        ListPtr counted = StartList(Start::RefinedWithTheKey, pool, c.key);
        FailingAllocator::Arm(0);
        counted->Refine(all.get(), c.condition, c.key);
        int64_t total = FailingAllocator::Disarm();
        for (int64_t n = 1; n <= total; ++n) {
            ListPtr list = StartList(Start::RefinedWithTheKey, pool, c.key);
            ListState before = Snapshot(list.get(), false);
            FailingAllocator::Arm(n, c.sticky);
            bool result = list->Refine(all.get(), c.condition, c.key);
            FailingAllocator::Disarm();
            ListState after = Snapshot(list.get(), result);
            if (n == 1) {  // no room to parse the condition: nothing changes
                ASSERT_EQ(Difference(before, after), "");
                continue;
            }
            ListPtr reference = StartList(Start::RefinedWithTheKey, pool, c.key);
            bool expected = AddEach(reference.get(), passing, c.key, true, list->capacity);
            ASSERT_EQ(Difference(Snapshot(reference.get(), expected), after), "")
                << "failing allocation " << n << " of " << total << " key " << Show(c.key);
        }
    }
}

}  // namespace
