/*
 * Exercises the result list and its sort keys: where AddElement puts an element, how the array
 * grows and empties, and what remains when memory runs out. Most tests build elements in an
 * Elements owner, add them to a list and compare the resulting order as text. The owner is
 * declared before the lists, so the lists are destroyed first and never hold dangling pointers.
 * The closing tests replay random additions against a plain model of the ordered insertion and
 * compare the two item by item.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "select/sort_order.h"
#include "select_support.h"
#include "support/failing_allocator.h"
#include "support/tree_check.h"
#include "support/wide.h"

using rzxml::SortOrder;
using rzxml_test::AddAttribute;
using rzxml_test::ElementPtr;
using rzxml_test::FailingAllocator;
using rzxml_test::ListPtr;
using rzxml_test::ListTags;
using rzxml_test::ListValues;
using rzxml_test::MakeElement;
using rzxml_test::Narrow;
using rzxml_test::NewList;
using rzxml_test::NoMemory;

namespace {

// Elements that outlive the lists holding them.
class Elements {
public:
    // An element with the tag name and, unless value is null, attribute key=value.
    RZXMLElement* Make(const std::u16string& name, const char16_t* key, const char16_t* value) {
        // The vector holds owning pointers, so when it grows only the owners move and the raw
        // pointers handed out earlier stay valid.
        owned_.emplace_back(MakeElement(name.c_str()), DeleteRZXMLElement);
        // A null value means the attribute is left out entirely, not added without a value.
        if (value != nullptr) AddAttribute(owned_.back().get(), key, value);
        return owned_.back().get();
    }
    // An element created from a null name; ListTags shows it as "-". It has no attribute to sort
    // by, so it counts as valueless under any key.
    RZXMLElement* Untagged() {
        owned_.emplace_back(CreateRZXMLElement(nullptr), DeleteRZXMLElement);
        return owned_.back().get();
    }

private:
    std::vector<ElementPtr> owned_;
};

// Copies the used slots only, not the spare capacity, so two lists can be compared by element
// identity.
std::vector<RZXMLElement*> Items(const RZXMLListElement* list) {
    return std::vector<RZXMLElement*>(list->items, list->items + list->count);
}

}  // namespace

// Creating a list reserves no array: items stays null until the first addition, and clearing such
// a list still succeeds.
TEST(ResultList, NewListIsEmpty) {
    ListPtr list = NewList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->capacity, 0);
    EXPECT_EQ(list->items, nullptr);
    EXPECT_EQ(list->GetElement(0), nullptr);
    EXPECT_TRUE(list->Clear());
}

TEST(ResultList, FactoryWithoutMemoryGivesNull) {
    NoMemory noMemory;
    EXPECT_EQ(CreateRZXMLListElement(), nullptr);
}

TEST(ResultList, SortOrderTable) {
    struct Case {
        const char16_t* key;
        SortOrder order;
    };
    // Descending needs the exact five characters " DESC" at the very end with at least one
    // character before them. So "  DESC" is descending on an attribute named by one space, while "
    // DESC" alone is an ascending key on that whole name.
    const Case cases[] = {
        {nullptr, SortOrder::None},          {u"", SortOrder::None},
        {u"id", SortOrder::Ascending},       {u" DESC", SortOrder::Ascending},
        {u"DESC", SortOrder::Ascending},     {u"id DESC", SortOrder::Descending},
        {u"a DESC", SortOrder::Descending},  {u"  DESC", SortOrder::Descending},
        {u"id desc", SortOrder::Ascending},  {u"idDESC", SortOrder::Ascending},
        {u"id DESC ", SortOrder::Ascending},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rzxml::ReadSortKey(c.key).order, c.order) << (c.key == nullptr ? "(null)" : Narrow(c.key));
    }
    // The attribute is read through its length, since the suffix must be cut off: "id DESC" gives
    // two characters.
    rzxml::SortKey key = rzxml::ReadSortKey(u"id DESC");
    EXPECT_EQ(std::u16string(key.attribute, key.attributeLength), u"id");
    key = rzxml::ReadSortKey(u" DESC");
    EXPECT_EQ(std::u16string(key.attribute, key.attributeLength), u" DESC");
}

TEST(ResultList, FirstAdditionAllocatesOneStep) {
    Elements elements;
    RZXMLElement* e = elements.Make(u"e", u"id", u"1");
    // The cast gives every entry in the braces the same type; a bare nullptr beside string
    // literals would not compile. The keys cover no key, an empty one, both orders and an
    // attribute the element lacks.
    for (const char16_t* key : {static_cast<const char16_t*>(nullptr), u"", u"id", u"id DESC", u"zz"}) {
        ListPtr list = NewList();
        EXPECT_TRUE(list->AddElement(e, key, false));
        EXPECT_EQ(list->GetCount(), 1);
        EXPECT_EQ(list->capacity, 2000);
        EXPECT_EQ(list->GetElement(0), e);
    }
}

TEST(ResultList, OrdersBySortKey) {
    struct Case {
        const char16_t* key;
        std::vector<const char16_t*> values;  // attribute "id" of each addition
        const char* expected;                 // values in list order
    };
    const Case cases[] = {
        {u"id", {u"b", u"a", u"c"}, "a,b,c"},
        {u"id DESC", {u"b", u"a", u"c"}, "c,b,a"},
        {u"id", {u"9", u"10", u"2"}, "10,2,9"},        // strings, not numbers
        {u"id", {u"b", u"B", u"a", u"A"}, "A,B,a,b"},  // capitals first
        {nullptr, {u"b", u"a", u"c"}, "b,a,c"},
        {u"id desc", {u"b", u"a", u"c"}, "b,a,c"},  // no attribute "id desc": arrival order
        {u"other", {u"b", u"a", u"c"}, "b,a,c"},
    };
    for (const Case& c : cases) {
        Elements elements;
        ListPtr list = NewList();
        for (const char16_t* v : c.values) ASSERT_TRUE(list->AddElement(elements.Make(u"e", u"id", v), c.key, false));
        EXPECT_EQ(ListValues(list.get(), u"id"), c.expected) << (c.key == nullptr ? "(null)" : Narrow(c.key));
    }
}

TEST(ResultList, WholeKeyIsTheAttributeWithoutTheExactSuffix) {
    Elements elements;
    ListPtr list = NewList();
    for (const char16_t* v : {u"b", u"c", u"a"}) {
        list->AddElement(elements.Make(u"e", u"id desc", v), u"id desc", false);
    }
    EXPECT_EQ(ListValues(list.get(), u"id desc"), "a,b,c");
}

TEST(ResultList, EqualValuesGoWhereTheSearchProbes) {
    Elements elements;
    ListPtr list = NewList();
    // The values arrive in order, so each one is greater than or equal to the last item and is
    // appended. That gives a known layout before the ties below are tried.
    const char16_t* values[] = {u"1", u"2", u"2", u"2", u"3"};
    for (int i = 0; i < 5; ++i) {
        list->AddElement(elements.Make(std::u16string(1, static_cast<char16_t>(u'a' + i)), u"n", values[i]), u"n",
                         false);
    }
    ASSERT_EQ(ListTags(list.get()), "a,b,c,d,e");
    list->AddElement(elements.Make(u"x", u"n", u"2"), u"n", false);
    EXPECT_EQ(ListTags(list.get()), "a,b,c,x,d,e");  // after the 2 at position 2, probed first
    list->AddElement(elements.Make(u"y", u"n", u"3"), u"n", false);
    EXPECT_EQ(ListTags(list.get()), "a,b,c,x,d,e,y");  // equal to the last: after it
    list->AddElement(elements.Make(u"z", u"n", u"1"), u"n", false);
    EXPECT_EQ(ListTags(list.get()), "z,a,b,c,x,d,e,y");  // equal to the first: before it
}

TEST(ResultList, ElementsWithoutTheAttributeGoToTheEnd) {
    Elements elements;
    // The same additions run in both orders, because valueless elements must end up last even when
    // the order is descending.
    for (const char16_t* key : {u"n", u"n DESC"}) {
        ListPtr list = NewList();
        list->AddElement(elements.Make(u"b", u"n", u"b"), key, false);
        list->AddElement(elements.Make(u"p", u"n", nullptr), key, false);
        list->AddElement(elements.Untagged(), key, false);
        list->AddElement(elements.Make(u"a", u"n", u"a"), key, false);
        list->AddElement(elements.Make(u"q", u"m", u"a"), key, false);
        // Ascending, c meets a,b,p,-,q. A valueless item counts as coming after any value, so the
        // last item and the probe at position 2 both send the search left, and c lands at 2, right
        // behind b.
        list->AddElement(elements.Make(u"c", u"n", u"c"), key, false);
        // Valued items stay ahead of the valueless ones, in order; those keep
        // their arrival order.
        EXPECT_EQ(ListTags(list.get()), key == std::u16string(u"n") ? "a,b,c,p,-,q" : "c,b,a,p,-,q");
    }
}

// An item that lost its value after it was added is compared safely too.
TEST(ResultList, ItemThatLostItsValueIsComparedSafely) {
    Elements elements;
    ListPtr list = NewList();
    RZXMLElement* items[5];
    for (int i = 0; i < 5; ++i) {
        items[i] = elements.Make(u"e", u"n", std::u16string(1, static_cast<char16_t>(u'1' + i * 2)).c_str());
        list->AddElement(items[i], u"n", false);
    }
    // With five items the search looks at the last, the first and then position 2, so removing
    // these two values makes later additions run into missing ones. Only the count is checked, 5 +
    // 4 = 9, not the order.
    items[2]->tag->RemoveAttribute(u"n");
    items[0]->tag->RemoveAttribute(u"n");
    for (const char16_t* v : {u"0", u"4", u"6", u"9"}) {
        EXPECT_TRUE(list->AddElement(elements.Make(u"e", u"n", v), u"n", false));
    }
    EXPECT_EQ(list->GetCount(), 9);
}

TEST(ResultList, Duplicates) {
    Elements elements;
    RZXMLElement* e = elements.Make(u"e", u"id", u"1");
    RZXMLElement* twin = elements.Make(u"e", u"id", u"1");
    ListPtr list = NewList();
    EXPECT_TRUE(list->AddElement(e, u"id", false));
    EXPECT_TRUE(list->AddElement(e, u"id", false));
    EXPECT_EQ(list->GetCount(), 2);
    // The last argument asks for duplicates to be refused. The test is by pointer, and a refusal
    // returns false and leaves the count alone.
    EXPECT_FALSE(list->AddElement(e, u"id", true));
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_TRUE(list->AddElement(twin, u"id", true));  // equal content is not identity
    EXPECT_EQ(list->GetCount(), 3);
}

TEST(ResultList, NullElementChangesNothing) {
    ListPtr list = NewList();
    EXPECT_FALSE(list->AddElement(nullptr, u"id", false));
    EXPECT_EQ(list->capacity, 0);
    EXPECT_EQ(list->items, nullptr);
}

TEST(ResultList, GrowsInStepsAndClearReleases) {
    Elements elements;
    RZXMLElement* e = elements.Make(u"e", u"id", u"1");
    ListPtr list = NewList();
    // Exactly 2000 additions fill the first step without growing it; the next one triggers the
    // growth.
    for (int i = 0; i < 2000; ++i) ASSERT_TRUE(list->AddElement(e, nullptr, false));
    EXPECT_EQ(list->capacity, 2000);
    ASSERT_TRUE(list->AddElement(e, nullptr, false));
    EXPECT_EQ(list->capacity, 4000);
    // This brings the total to 4001, one past the second step. Capacity goes from 4000 to 6000,
    // which shows that growth adds a fixed 2000 and does not double.
    for (int i = 2001; i < 4001; ++i) ASSERT_TRUE(list->AddElement(e, nullptr, false));
    EXPECT_EQ(list->capacity, 6000);
    EXPECT_EQ(list->GetElement(4000), e);
    EXPECT_EQ(list->GetElement(-1), nullptr);
    // Index 4001 lies inside the 6000 allocated slots but past the used ones, so the limit has to
    // be count and not capacity.
    EXPECT_EQ(list->GetElement(list->count), nullptr);

    EXPECT_TRUE(list->Clear());
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->capacity, 0);
    EXPECT_EQ(list->items, nullptr);
    EXPECT_EQ(e->GetTagName(), std::u16string(u"e"));  // the elements are untouched
    EXPECT_TRUE(list->AddElement(e, nullptr, false));
    EXPECT_EQ(list->capacity, 2000);
}

// The array goes whatever count says (the leak check sees it otherwise).
TEST(ResultList, ClearReleasesTheArrayWhateverCountSays) {
    Elements elements;
    ListPtr list = NewList();
    list->AddElement(elements.Make(u"e", u"id", u"1"), nullptr, false);
    // Sets count to zero while the array is still allocated, so a Clear that took count for the
    // sign of an array would keep it.
    list->count = 0;
    EXPECT_TRUE(list->Clear());
    EXPECT_EQ(list->items, nullptr);
    EXPECT_EQ(list->capacity, 0);
    list->AddElement(elements.Make(u"e", u"id", u"1"), nullptr, false);
    list->count = 0;  // and the destructor likewise
}

TEST(ResultList, AddElementWithoutMemoryLeavesTheListAsItWas) {
    Elements elements;
    RZXMLElement* e = elements.Make(u"e", u"n", u"5");
    struct State {
        ListPtr list;
        RZXMLElement** before;
        bool result;
    };
    // The three fills are no array yet, an array with room, and a full array. Only the first and
    // last must allocate for one more element.
    for (int filled : {0, 1, 2000}) {
        auto setup = [&] {
            State state{NewList(), nullptr, false};
            for (int i = 0; i < filled; ++i) state.list->AddElement(e, nullptr, false);
            state.before = state.list->items;
            return state;
        };
        auto op = [&](State& state, bool) { state.result = state.list->AddElement(e, u"n", false); };
        auto check = [&](State& state, bool failing) {
            RZXMLListElement* list = state.list.get();
            if (!failing) {
                EXPECT_TRUE(state.result);
                EXPECT_EQ(list->count, filled + 1);
                return;
            }
            EXPECT_FALSE(state.result);
            EXPECT_EQ(list->count, filled);
            EXPECT_EQ(list->capacity, filled == 1 ? 2000 : filled);
            // The old array must still be in place at the same address: growth may not give it up
            // before the new one is obtained.
            EXPECT_EQ(list->items, state.before);
            EXPECT_TRUE(list->AddElement(e, u"n", false));  // usable afterwards
        };
        int64_t total = rzxml_test::SweepAllocationFailures(setup, op, check);
        EXPECT_EQ(total, filled == 1 ? 0 : 1) << filled;  // only growth allocates
    }
}

namespace {

// The ordered placement written out plainly, step by step, as a reference.
int Ordinal(const std::u16string& a, const std::u16string& b) { return a < b ? -1 : (a == b ? 0 : 1); }

// Tries the last item, then the first, then halves the range between. Ties therefore depend on
// which item is probed: 2 into 1,2,2,2,3 probes position 2 first and goes to 3, not behind the
// final 2.
size_t ReferencePosition(const std::vector<RZXMLElement*>& items, const WideChar* value, bool ascending) {
    // Must come first, since size() - 1 would wrap around on an empty vector.
    if (items.empty()) return 0;
    if (value == nullptr) return items.size();
    auto compare = [&](size_t i) {
        const WideChar* other = items[i]->GetAttributeValueByName(u"k");
        // Both results mean that the new value goes before the valueless item in the order at
        // hand.
        if (other == nullptr) return ascending ? -1 : 1;  // the library's choice for missing values
        return Ordinal(value, other);
    };
    int last = compare(items.size() - 1);
    if (ascending ? (last == 0 || last == 1) : (last == -1 || last == 0)) return items.size();
    int first = compare(0);
    if (ascending ? (first == -1 || first == 0) : (first == 0 || first == 1)) return 0;
    size_t lo = 0;
    size_t hi = items.size();
    for (;;) {
        size_t mid = (lo + hi) / 2;
        int c = compare(mid);
        // The range is down to one item, so the value goes directly before or after it. Without
        // this exit lo = mid would repeat forever.
        if (lo == mid) return (ascending ? c == -1 : c == 1) ? mid : mid + 1;
        if (c == 0) return mid + 1;
        if (ascending) {
            if (c == -1)
                hi = mid;
            else
                lo = mid;
        } else {
            if (c == 1)
                hi = mid;
            else
                lo = mid;
        }
    }
}

// Builds 60 random lists per call. With missingEvery 0 no value is missing, and the check for it
// also avoids a modulo by zero; with 7, about one element in seven has none. The fixed seed makes
// a failing round repeatable.
void CheckAgainstReference(bool ascending, int missingEvery, uint32_t seed) {
    std::mt19937 random(seed);
    Elements elements;
    for (int round = 0; round < 60; ++round) {
        ListPtr list = NewList();
        std::vector<RZXMLElement*> reference;
        int length = 1 + static_cast<int>(random() % 400);
        int distinct = 1 + static_cast<int>(random() % 6);  // few values: many equal ones
        for (int i = 0; i < length; ++i) {
            std::u16string v(1, static_cast<char16_t>(u'a' + random() % distinct));
            bool missing = missingEvery > 0 && random() % missingEvery == 0;
            RZXMLElement* e = elements.Make(u"e", u"k", missing ? nullptr : v.c_str());
            // The position is worked out from the reference as it stands before e goes in, just as
            // the list sees it.
            reference.insert(reference.begin() + static_cast<long>(ReferencePosition(
                                                     reference, e->GetAttributeValueByName(u"k"), ascending)),
                             e);
            ASSERT_TRUE(list->AddElement(e, ascending ? u"k" : u"k DESC", false));
        }
        // Compares pointers, not values, so two elements with equal values in swapped places also
        // fail.
        ASSERT_EQ(Items(list.get()), reference) << "seed " << seed << " round " << round;
    }
}

}  // namespace

TEST(ResultList, SortedInsertionMatchesTheReference) {
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        CheckAgainstReference(true, 0, seed);
        CheckAgainstReference(false, 0, seed);
        CheckAgainstReference(true, 7, seed);
        CheckAgainstReference(false, 7, seed);
    }
}
