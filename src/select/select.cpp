// Select and Refine: parse the condition once, test the candidates, store
// the matches through the list's own ordered insertion.
#include "condition.h"
#include "condition_scratch.h"
#include "list_store.h"
#include "select_walk.h"

using rzxml::ConditionKind;
using rzxml::ConditionScratch;
using rzxml::ParsedCondition;
using rzxml::StoreOutcome;

// Once the tag pattern is present the earlier content is gone, whatever
// follows. The result is the outcome of the most recent addition anywhere
// in the walk (false when none was made), false when a direct child of the
// root has no tag name, and false, with the walk stopped, when a match
// cannot be stored for lack of memory.
bool RZXMLListElement::Select(const WideChar* tagPattern, RZXMLElement* root, bool recursive,
                              const WideChar* condition, const WideChar* sortKey) {
    if (tagPattern == nullptr) return false;
    Clear();
    ConditionKind kind = rzxml::ClassifyCondition(condition);
    ConditionScratch scratch(condition, kind);
    if (!scratch.Ready()) return false;
    ParsedCondition parsed = scratch.Parsed();
    if (!rzxml::ParseCondition(condition, kind, parsed)) return false;
    if (root == nullptr) return false;

    rzxml::SelectQuery query;
    query.tagPattern = tagPattern;
    query.tagClass = rzxml::ClassifyPattern(tagPattern);
    query.condition = &parsed;
    query.sortKey = rzxml::ReadSortKey(sortKey);
    query.recursive = recursive;

    if (root->GetChildCount() <= 0) {
        // A childless root is its own candidate, by the condition alone;
        // conditions without patterns pass no element this way.
        if (!rzxml::TestElement(root, parsed)) return false;
        return rzxml::StoreElement(*this, root, query.sortKey, false) == StoreOutcome::Stored;
    }
    rzxml::SelectOutcome outcome = rzxml::SelectDescendants(*this, root, query);
    return outcome.end == rzxml::WalkEnd::Finished && outcome.stored;
}

// Adds without emptying; duplicates are refused, so the result is false
// when the last element that passed was already held. A match that cannot
// be stored for lack of memory stops the call with false.
bool RZXMLListElement::Refine(RZXMLListElement* sourceList, const WideChar* condition,
                              const WideChar* sortKey) {
    if (condition == nullptr) return false;
    ConditionKind kind = rzxml::ClassifyCondition(condition);
    if (kind != ConditionKind::AttributeCondition) return false;
    ConditionScratch scratch(condition, kind);
    if (!scratch.Ready()) return false;
    ParsedCondition parsed = scratch.Parsed();
    if (!rzxml::ParseCondition(condition, kind, parsed)) return false;
    if (sourceList == nullptr) return false;

    rzxml::SortKey key = rzxml::ReadSortKey(sortKey);
    bool result = false;
    int32_t total = sourceList->GetCount();
    for (int32_t i = 0; i < total; ++i) {
        RZXMLElement* element = sourceList->GetElement(i);
        if (!rzxml::TestElement(element, parsed)) continue;
        StoreOutcome stored = rzxml::StoreElement(*this, element, key, true);
        if (stored == StoreOutcome::NoMemory) return false;
        result = stored == StoreOutcome::Stored;
    }
    return result;
}
