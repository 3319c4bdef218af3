// Select and Refine: parse the condition once, test the candidates, store
// the matches with exactly the outcome of the list's ordered insertion.
#include "batch_place.h"
#include "condition.h"
#include "condition_scratch.h"
#include "list_store.h"
#include "match_buffer.h"
#include "select_calls.h"
#include "select_walk.h"

namespace rzxml {

namespace {

#if !defined(RZXML_REFERENCE_PATHS)
// One addition per gathered match: where the batch cannot be placed.
bool StoreEach(RZXMLListElement& list, RZXMLElement* const* matches, size_t count, const SortKey& key,
               bool rejectDuplicates) {
    StoreRun run;
    for (size_t i = 0; i < count && run.Add(list, matches[i], key, rejectDuplicates); ++i) {
    }
    return run.lastStored;
}
#endif

// Without a key every match is appended, which a walk that stores as it
// goes does in constant time; with one, the matches are gathered and placed
// together. A buffer that cannot grow leaves the list untouched (still
// empty), so the walk is made again storing as it goes.
SelectOutcome SelectInto(RZXMLListElement& list, RZXMLElement* root, const SelectQuery& query, Placement placement) {
#if defined(RZXML_REFERENCE_PATHS)
    // The reference build stores each match as the walk finds it.
    (void)placement;
    return SelectDescendants(list, root, query);
#else
    if (placement == Placement::OneByOneReference || query.sortKey.order == SortOrder::None) {
        return SelectDescendants(list, root, query);
    }
    MatchBuffer matches(query.sortKey);
    SelectOutcome outcome = GatherDescendants(matches, root, query);
    if (outcome.end == WalkEnd::NoMemory) return SelectDescendants(list, root, query);
    BatchResult placed =
        PlaceBatch(list, matches.Elements(), matches.Values(), matches.Size(), 0, query.sortKey, false);
    if (placed.end == BatchEnd::NotPlaced) {
        outcome.stored = StoreEach(list, matches.Elements(), matches.Size(), query.sortKey, false);
    } else {
        outcome.stored = placed.lastStored;
    }
    if (placed.end == BatchEnd::NoMemory || (matches.Size() > 0 && !outcome.stored)) {
        outcome.end = WalkEnd::NoMemory;
    }
    return outcome;
#endif
}

#if !defined(RZXML_REFERENCE_PATHS)
// The list's items, then the source's elements that pass, in order.
bool GatherRefine(MatchBuffer& entries, RZXMLListElement& list, RZXMLListElement& source,
                  const ParsedCondition& parsed) {
    int32_t total = source.GetCount();
    size_t most = static_cast<size_t>(list.count > 0 ? list.count : 0) + static_cast<size_t>(total > 0 ? total : 0);
    if (most > 0 && !entries.Reserve(most)) return false;
    for (int32_t i = 0; i < list.count; ++i) {
        if (!entries.Append(list.items[i])) return false;
    }
    for (int32_t i = 0; i < total; ++i) {
        RZXMLElement* element = source.GetElement(i);
        if (TestElement(element, parsed) && !entries.Append(element)) return false;
    }
    return true;
}
#endif

bool RefineOneByOneReference(RZXMLListElement& list, RZXMLListElement& source, const ParsedCondition& parsed,
                             const SortKey& key) {
    StoreRun run;
    int32_t total = source.GetCount();
    for (int32_t i = 0; i < total; ++i) {
        RZXMLElement* element = source.GetElement(i);
        if (TestElement(element, parsed) && !run.Add(list, element, key, true)) break;
    }
    return run.lastStored;
}

}  // namespace

// Once the tag pattern is present the earlier content is gone, whatever
// follows. The result is the outcome of the most recent addition anywhere
// in the walk (false when none was made), false when a direct child of the
// root has no tag name, and false, with the walk stopped, when a match
// cannot be stored for lack of memory.
bool RunSelect(RZXMLListElement& list, const WideChar* tagPattern, RZXMLElement* root, bool recursive,
               const WideChar* condition, const WideChar* sortKey, Placement placement) {
    if (tagPattern == nullptr) return false;
    list.Clear();
    ConditionKind kind = ClassifyCondition(condition);
    ConditionScratch scratch(condition, kind);
    if (!scratch.Ready()) return false;
    ParsedCondition parsed = scratch.Parsed();
    if (!ParseCondition(condition, kind, parsed)) return false;
    if (root == nullptr) return false;

    SelectQuery query;
    query.tagPattern = tagPattern;
    query.tagClass = ClassifyPattern(tagPattern);
    query.condition = &parsed;
    query.sortKey = ReadSortKey(sortKey);
    query.recursive = recursive;

    if (root->GetChildCount() <= 0) {
        // A childless root is its own candidate, by the condition alone;
        // conditions without patterns pass no element this way.
        if (!TestElement(root, parsed)) return false;
        return StoreElement(list, root, query.sortKey, false) == StoreOutcome::Stored;
    }
    SelectOutcome outcome = SelectInto(list, root, query, placement);
    return outcome.end == WalkEnd::Finished && outcome.stored;
}

// Adds without emptying; duplicates are refused, so the result is false
// when the last element that passed was already held. A match that cannot
// be stored for lack of memory stops the call with false.
bool RunRefine(RZXMLListElement& list, RZXMLListElement* sourceList, const WideChar* condition, const WideChar* sortKey,
               Placement placement) {
    if (condition == nullptr) return false;
    ConditionKind kind = ClassifyCondition(condition);
    if (kind != ConditionKind::AttributeCondition) return false;
    ConditionScratch scratch(condition, kind);
    if (!scratch.Ready()) return false;
    ParsedCondition parsed = scratch.Parsed();
    if (!ParseCondition(condition, kind, parsed)) return false;
    if (sourceList == nullptr) return false;

    SortKey key = ReadSortKey(sortKey);
#if defined(RZXML_REFERENCE_PATHS)
    (void)placement;
    return RefineOneByOneReference(list, *sourceList, parsed, key);
#else
    if (placement == Placement::OneByOneReference) return RefineOneByOneReference(list, *sourceList, parsed, key);
    // Gathering reads the source before the list changes, so a list that
    // is its own source is read as it was.
    MatchBuffer entries(key);
    if (!GatherRefine(entries, list, *sourceList, parsed))
        return RefineOneByOneReference(list, *sourceList, parsed, key);
    int32_t held = list.count;
    BatchResult placed = PlaceBatch(list, entries.Elements(), entries.Values(), entries.Size(), held, key, true);
    if (placed.end == BatchEnd::NotPlaced) {
        return StoreEach(list, entries.Elements() + held, entries.Size() - static_cast<size_t>(held), key, true);
    }
    return placed.end == BatchEnd::Placed && placed.lastStored;
#endif
}

}  // namespace rzxml

bool RZXMLListElement::Select(const WideChar* tagPattern, RZXMLElement* root, bool recursive, const WideChar* condition,
                              const WideChar* sortKey) {
    return rzxml::RunSelect(*this, tagPattern, root, recursive, condition, sortKey, rzxml::Placement::Batched);
}

bool RZXMLListElement::Refine(RZXMLListElement* sourceList, const WideChar* condition, const WideChar* sortKey) {
    return rzxml::RunRefine(*this, sourceList, condition, sortKey, rzxml::Placement::Batched);
}
