// Selects from a fuzzed tree with a fuzzed tag pattern, condition and sort
// key, refines the result with a second fuzzed condition and key, and
// checks each list: only elements of the tree that the walk visits, no
// duplicates, the order the key guarantees, the count that the rules give
// where they settle it, and agreement between calls that must agree.
//
// Input, as lines of units (see FuzzInput):
//   line 0: flags (first unit): bit 0 recursive; bit 1 select below the
//           element whose document-order index is the second unit; bits 2
//           to 6 make the tag pattern, condition, sort key, refine
//           condition and refine key null; bit 7 makes the failing
//           allocation below fail every one after it too. A third unit,
//           when present, is the allocation (counted from 1) that a
//           further sorted Select and Refine see fail; a fourth, modulo
//           9, repeats the markup that many times (up to 8192 units)
//           inside one more root element, for lists long enough to take
//           every way of sorting.
//   lines 1-5: tag pattern, condition, sort key, refine condition, refine key
//   the rest: the tree as markup. An element named "~" loses its tag, one
//   named "?" its tag's name; an attribute named "_" loses its name, one
//   valued "~" its value.
#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "rzxml.h"
#include "select/select_calls.h"
#include "support/select_reference.h"
#include "support/failing_allocator.h"
#include "rzxml.hpp"
#include "harness/fuzz_input.h"
#include "harness/report.h"
#include "harness/select_oracle.h"
#include "support/tree_audit.h"
#include "select/condition.h"
#include "select/condition_scratch.h"

using namespace rzxml_fuzz;
using namespace rzxml_test;
using rzxml_test::AddEach;
using rzxml_test::Difference;
using rzxml_test::ListState;
using rzxml_test::Passing;
using rzxml_test::Snapshot;

namespace {

struct Deleter {
    void operator()(void* object) const { DeleteRZXMLElement(object); }
};
using Tree = std::unique_ptr<RZXMLElement, Deleter>;
using List = std::unique_ptr<RZXMLListElement, Deleter>;

void ApplyMarkers(RZXMLElement* root) {
    for (RZXMLElement* e : CollectElements(root)) {
        if (e->tag == nullptr) continue;
        for (RZXMLAttribute* a = e->tag->firstAttribute; a != nullptr; a = a->next) {
            if (a->value != nullptr && std::u16string(a->value) == u"~") a->SetValue(nullptr);
            if (a->name != nullptr && std::u16string(a->name) == u"_") a->SetName(nullptr);
        }
        if (e->tag->name == nullptr) continue;
        std::u16string name(e->tag->name);
        if (name == u"~") {
            DeleteRZXMLTag(e->tag);
            e->tag = nullptr;
        } else if (name == u"?") {
            e->tag->SetName(nullptr);
        }
    }
}

std::vector<RZXMLElement*> Items(RZXMLListElement* list) {
    std::vector<RZXMLElement*> out;
    for (int32_t i = 0; i < list->GetCount(); ++i) out.push_back(list->GetElement(i));
    return out;
}

// The list's own bookkeeping, and that it holds only walked elements once each.
void CheckList(RZXMLListElement* list, const std::unordered_set<RZXMLElement*>& allowed, bool unique, const char* what,
               const std::string& context) {
    std::string where = std::string(what) + ": ";
    Require(list->GetCount() == list->count, (where + "GetCount differs from count").c_str(), context);
    Require(list->count >= 0 && list->count <= list->capacity, (where + "count outside 0..capacity").c_str(), context);
    Require((list->capacity == 0) == (list->items == nullptr), (where + "capacity and items disagree").c_str(),
            context);
    Require(list->GetElement(-1) == nullptr && list->GetElement(list->count) == nullptr,
            (where + "GetElement outside the list gave an element").c_str(), context);
    std::unordered_set<RZXMLElement*> seen;
    for (int32_t i = 0; i < list->count; ++i) {
        RZXMLElement* e = list->items[i];
        Require(list->GetElement(i) == e, (where + "GetElement differs from items").c_str(), context);
        Require(allowed.count(e) == 1, (where + "holds an element the walk does not reach").c_str(), context);
        Require(!unique || seen.insert(e).second, (where + "holds an element twice").c_str(), context);
    }
}

std::vector<RZXMLElement*> Sorted(std::vector<RZXMLElement*> v) {
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<RZXMLElement*> Intersect(const std::vector<RZXMLElement*>& a, const std::vector<RZXMLElement*>& b) {
    std::vector<RZXMLElement*> x = Sorted(a), y = Sorted(b), out;
    std::set_intersection(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(out));
    return out;
}

const WideChar* OrNull(const std::u16string& s, bool null) { return null ? nullptr : s.c_str(); }

// A list holding these elements, added without a key.
List ListOf(const std::vector<RZXMLElement*>& elements) {
    List list(CreateRZXMLListElement());
    for (RZXMLElement* e : elements) list->AddElement(e, nullptr, false);
    return list;
}

void RequireSame(const ListState& expected, const ListState& actual, const char* what, const std::string& context) {
    Require(expected == actual, what, context + "\n" + Difference(expected, actual));
}

// The list's Select and Refine, which place all matches at once, against
// one addition per match: the same items in the same order, the same
// count, capacity and result, ties and duplicates included. Refine is
// tried into an empty list, into lists in and out of the key's order,
// again from the same source, and from itself. failAt, when not 0, makes
// that allocation of a further Select and Refine fail (with sticky, every
// later one too): the list must then be what the additions that fit the
// array it reached leave.
void CompareWithOneByOneReference(RZXMLElement* root, bool recursive, const WideChar* tagPattern,
                                  const WideChar* condition, const WideChar* sortKey, const WideChar* refineCondition,
                                  const WideChar* refineKey, const std::vector<RZXMLElement*>& unsortedMatches,
                                  unsigned failAt, bool sticky, const std::string& context) {
    using rzxml::Placement;
    using rzxml_test::FailingAllocator;
    List batched(CreateRZXMLListElement());
    bool batchedResult =
        rzxml::RunSelect(*batched, tagPattern, root, recursive, condition, sortKey, Placement::Batched);
    List single(CreateRZXMLListElement());
    bool singleResult =
        rzxml::RunSelect(*single, tagPattern, root, recursive, condition, sortKey, Placement::OneByOneReference);
    ListState selected = Snapshot(batched.get(), batchedResult);
    RequireSame(Snapshot(single.get(), singleResult), selected, "Select differs from one addition per match", context);
    List byHost(CreateRZXMLListElement());
    AddEach(byHost.get(), unsortedMatches, sortKey, false);
    RequireSame(Snapshot(byHost.get(), batchedResult), selected, "Select differs from a host's additions", context);

    if (failAt != 0) {
        List failing(CreateRZXMLListElement());
        FailingAllocator::Arm(failAt, sticky);
        bool result = failing->Select(tagPattern, root, recursive, condition, sortKey);
        FailingAllocator::Disarm();
        List reference(CreateRZXMLListElement());
        bool fits = AddEach(reference.get(), unsortedMatches, sortKey, false, failing->capacity);
        RequireSame(Snapshot(reference.get(), fits && batchedResult), Snapshot(failing.get(), result),
                    "Select without memory differs from the additions that fit", context);
    }

    // Refine's sources: the sorted selection, and the unsorted matches in
    // reverse with every other one twice.
    std::vector<RZXMLElement*> mixed(unsortedMatches.rbegin(), unsortedMatches.rend());
    for (size_t i = 0; i < unsortedMatches.size(); i += 2) mixed.push_back(unsortedMatches[i]);
    List mixedSource = ListOf(mixed);
    RZXMLListElement* sources[] = {batched.get(), mixedSource.get()};
    for (RZXMLListElement* source : sources) {
        // Starts: empty, the selection itself (in the Select key's order),
        // and the unsorted matches (document order).
        auto make = [&](int start) {
            if (start == 1) return ListOf(selected.items);
            if (start == 2) return ListOf(unsortedMatches);
            return List(CreateRZXMLListElement());
        };
        for (int start = 0; start < 3; ++start) {
            List fast = make(start);
            List slow = make(start);
            for (int round = 0; round < 3; ++round) {
                // Twice from the source (the second time only duplicates), then from itself.
                RZXMLListElement* from = round < 2 ? source : nullptr;
                bool a =
                    rzxml::RunRefine(*fast, from ? from : fast.get(), refineCondition, refineKey, Placement::Batched);
                bool b = rzxml::RunRefine(*slow, from ? from : slow.get(), refineCondition, refineKey,
                                          Placement::OneByOneReference);
                RequireSame(Snapshot(slow.get(), b), Snapshot(fast.get(), a),
                            "Refine differs from one addition per match", context);
            }
        }
        if (failAt == 0 || ClassifyConditionText(refineCondition) != ConditionForm::Attribute) continue;
        List failing = make(1);
        ListState before = Snapshot(failing.get(), false);
        FailingAllocator::Arm(failAt, sticky);
        bool result = failing->Refine(source, refineCondition, refineKey);
        FailingAllocator::Disarm();
        ListState after = Snapshot(failing.get(), result);
        if (failAt == 1) {  // no room to parse the condition
            RequireSame(before, after, "Refine without room for its condition changed the list", context);
            continue;
        }
        List reference = make(1);
        bool fits =
            AddEach(reference.get(), Passing(Items(source), refineCondition), refineKey, true, failing->capacity);
        RequireSame(Snapshot(reference.get(), fits), after, "Refine without memory differs from the additions that fit",
                    context);
    }
}

// rzxml.hpp's checker, which explains conditions to hosts, takes exactly
// the conditions that the library parses, and classifies them the same.
void CheckConditionChecker(const WideChar* condition, rzxml::ConditionUse use, const std::string& context) {
    if (condition == nullptr) return;
    rzxml::ConditionKind kind = rzxml::ClassifyCondition(condition);
    rzxml::ConditionScratch scratch(condition, kind);
    if (!scratch.Ready()) return;
    rzxml::ParsedCondition parsed = scratch.Parsed();
    bool parses = rzxml::ParseCondition(condition, kind, parsed);
    if (use == rzxml::ConditionUse::Refine) parses = parses && kind == rzxml::ConditionKind::AttributeCondition;
    rzxml::SyntaxCheck check = rzxml::CheckCondition(condition, use);
    Require(check.ok == parses, "rzxml.hpp's CheckCondition and the library disagree", context);
    Require(static_cast<int>(check.form) == static_cast<int>(kind),
            "rzxml.hpp's CheckCondition classifies otherwise than the library", context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    std::u16string flagsLine = input.UnitsUntil(u'\n');
    std::u16string lines[5];
    for (std::u16string& line : lines) line = input.UnitsUntil(u'\n');
    std::u16string markup = input.RestAsUnits();
    markup.resize(static_cast<size_t>(UnitsBeforeNul(markup)));
    // At most 8192 units in all, so the one-by-one reference stays quick.
    unsigned repeat = flagsLine.size() > 3 ? flagsLine[3] % 9 : 0;
    repeat = std::min<unsigned>(repeat, static_cast<unsigned>(8192 / (markup.size() + 1)));
    if (repeat > 1) {
        std::u16string copies = u"<r>";
        for (unsigned i = 0; i < repeat; ++i) copies += markup;
        markup = copies + u"</r>";
    }

    unsigned flags = flagsLine.empty() ? 0 : flagsLine[0];
    unsigned pick = flagsLine.size() > 1 ? flagsLine[1] : 0;
    unsigned failAt = flagsLine.size() > 2 ? flagsLine[2] : 0;
    bool sticky = flags & 128;
    bool recursive = flags & 1;
    const WideChar* tagPattern = OrNull(lines[0], flags & 4);
    const WideChar* condition = OrNull(lines[1], flags & 8);
    const WideChar* sortKey = OrNull(lines[2], flags & 16);
    const WideChar* refineCondition = OrNull(lines[3], flags & 32);
    const WideChar* refineKey = OrNull(lines[4], flags & 64);
    std::string context = "pattern '" + Printable(lines[0]) + "' condition '" + Printable(lines[1]) + "' key '" +
                          Printable(lines[2]) + "' refine '" + Printable(lines[3]) + "' key '" + Printable(lines[4]) +
                          "' flags " + std::to_string(flags) + "\nmarkup: " + Printable(markup);

    CheckConditionChecker(condition, rzxml::ConditionUse::Select, context);
    CheckConditionChecker(refineCondition, rzxml::ConditionUse::Refine, context);

    Tree tree(CreateRZXMLElement(nullptr));
    int32_t position = 0;
    if (!markup.empty()) tree->Parse(markup.c_str(), &position, -1);
    ApplyMarkers(tree.get());
    std::vector<RZXMLElement*> all = CollectElements(tree.get());
    RZXMLElement* root = (flags & 2) ? all[pick % all.size()] : tree.get();
    std::u16string before = Fingerprint(tree.get());

    bool stoppedEarly = false;
    std::vector<RZXMLElement*> walked = SelectCandidates(root, recursive, &stoppedEarly);
    std::unordered_set<RZXMLElement*> reachable(walked.begin(), walked.end());
    bool childless = root->childCount == 0;

    // Select replaces what the list held, unless the tag pattern is null.
    List list(CreateRZXMLListElement());
    list->AddElement(tree.get(), nullptr, false);
    bool selected = list->Select(tagPattern, root, recursive, condition, sortKey);
    if (tagPattern == nullptr) {
        Require(!selected && list->GetCount() == 1 && list->GetElement(0) == tree.get(),
                "Select with a null tag pattern touched the list", context);
        return 0;
    }
    CheckList(list.get(), reachable, true, "Select", context);
    std::vector<RZXMLElement*> result = Items(list.get());
    Require(CheckSortOrder(result, sortKey, walked), "Select order", context);

    // Where the rules settle every candidate, the list is exactly the matches.
    std::vector<RZXMLElement*> expected;
    bool known = true;
    for (RZXMLElement* e : walked) {
        Prediction p = childless ? PredictCondition(condition, e) : PredictSelected(tagPattern, condition, e);
        known = known && p.known;
        if (p.known && p.passes) expected.push_back(e);
    }
    if (known) {
        Require(Sorted(result) == Sorted(expected), "Select found other elements than the rules give",
                context + "\nexpected " + std::to_string(expected.size()) + ", got " + std::to_string(result.size()));
        if (stoppedEarly && !childless) {
            Require(!selected, "Select that met a direct child without a tag name answered true", context);
        } else {
            bool direct = std::any_of(expected.begin(), expected.end(),
                                      [root](RZXMLElement* e) { return e == root || e->parent == root; });
            if (direct) Require(selected, "Select that added a direct child answered false", context);
        }
    }

    // The same walk without condition and key, and with the condition alone.
    List byName(CreateRZXMLListElement());
    byName->Select(tagPattern, root, recursive, nullptr, nullptr);
    CheckList(byName.get(), reachable, true, "Select by name", context);
    if (!childless && !rzxml::CheckPattern(tagPattern).ok) {
        Require(byName->GetCount() == 0, "a tag pattern that rzxml.hpp's CheckPattern refuses matched", context);
    }
    List unsorted(CreateRZXMLListElement());
    unsorted->Select(tagPattern, root, recursive, condition, nullptr);
    CheckList(unsorted.get(), reachable, true, "Select unsorted", context);
    std::vector<RZXMLElement*> unsortedItems = Items(unsorted.get());
    CompareWithOneByOneReference(root, recursive, tagPattern, condition, sortKey, refineCondition, refineKey,
                                 unsortedItems, failAt, sticky, context);
    Require(Sorted(unsortedItems) == Sorted(result), "a sort key changed which elements Select finds", context);
    std::unordered_map<RZXMLElement*, size_t> visit;
    for (size_t i = 0; i < walked.size(); ++i) visit.emplace(walked[i], i);
    Require(std::is_sorted(unsortedItems.begin(), unsortedItems.end(),
                           [&visit](RZXMLElement* a, RZXMLElement* b) { return visit[a] < visit[b]; }),
            "Select without a sort key is out of document order", context);
    ConditionForm form = ClassifyConditionText(condition);
    if (!childless && (form == ConditionForm::None || form == ConditionForm::Value)) {
        Require(unsortedItems == Items(byName.get()), "a condition that is none changed what Select finds", context);
    }
    if (!childless && form == ConditionForm::Attribute) {
        // Refining the tag-name matches by the condition is selecting by both.
        List refined(CreateRZXMLListElement());
        refined->Refine(byName.get(), condition, nullptr);
        Require(Items(refined.get()) == unsortedItems,
                "Refine of the name matches differs from Select with the condition", context);
    }

    // Refine: only elements of the source, once each, those that pass.
    List narrowed(CreateRZXMLListElement());
    bool refinedAny = narrowed->Refine(list.get(), refineCondition, refineKey);
    std::unordered_set<RZXMLElement*> inSource(result.begin(), result.end());
    CheckList(narrowed.get(), inSource, true, "Refine", context);
    std::vector<RZXMLElement*> narrow = Items(narrowed.get());
    if (ClassifyConditionText(refineCondition) != ConditionForm::Attribute) {
        Require(!refinedAny && narrow.empty(), "Refine took a condition that is not an attribute condition", context);
    } else {
        List second(CreateRZXMLListElement());
        second->Select(tagPattern, root, recursive, refineCondition, nullptr);
        Require(Sorted(narrow) == Intersect(result, Items(second.get())),
                "Refine kept other elements than both conditions select", context);
        std::vector<RZXMLElement*> sourceOrder = result;
        Require(CheckSortOrder(narrow, refineKey, sourceOrder), "Refine order", context);
    }
    Require(!narrowed->Refine(list.get(), refineCondition, refineKey) && Items(narrowed.get()) == narrow,
            "refining the same source again added something", context);
    Require(!narrowed->Refine(narrowed.get(), refineCondition, refineKey) && Items(narrowed.get()) == narrow,
            "refining a list from itself added something", context);

    Require(Fingerprint(tree.get()) == before, "selection changed the tree", context);
    Require(list->Clear() && list->count == 0 && list->capacity == 0 && list->items == nullptr, "Clear left something",
            context);
    return 0;
}
