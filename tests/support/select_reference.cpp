/*
 * Gives tests a one-at-a-time model of filling a list. Passing filters candidates by a condition,
 * AddEach feeds elements to AddElement in the order given, and Snapshot captures the outcome for
 * Difference to compare. Items are kept as pointers, so two states match by element identity and
 * order, not by content.
 */
#include "select_reference.h"

#include "select/condition.h"
#include "select/condition_scratch.h"

namespace rzxml_test {

ListState Snapshot(const RZXMLListElement* list, bool result) {
    ListState state;
    state.result = result;
    state.count = list->count;
    state.capacity = list->capacity;
    // Slots between count and capacity are left out, so their contents cannot cause a difference.
    if (list->items != nullptr) state.items.assign(list->items, list->items + list->count);
    return state;
}

std::string Difference(const ListState& expected, const ListState& actual) {
    if (expected == actual) return "";
    std::string out = "expected result " + std::to_string(expected.result) + " count " +
                      std::to_string(expected.count) + " capacity " + std::to_string(expected.capacity) + ", got " +
                      std::to_string(actual.result) + " " + std::to_string(actual.count) + " " +
                      std::to_string(actual.capacity);
    size_t common = std::min(expected.items.size(), actual.items.size());
    for (size_t i = 0; i < common; ++i) {
        // Only the shared prefix is compared: {a,b} against {a,b,c} names no index, and the counts
        // tell.
        if (expected.items[i] != actual.items[i]) return out + "; items differ first at " + std::to_string(i);
    }
    return out;
}

std::vector<RZXMLElement*> Passing(const std::vector<RZXMLElement*>& candidates, const WideChar* condition) {
    std::vector<RZXMLElement*> out;
    rzxml::ConditionKind kind = rzxml::ClassifyCondition(condition);
    rzxml::ConditionScratch scratch(condition, kind);
    rzxml::ParsedCondition parsed = scratch.Parsed();
    // A condition that fails to parse passes nothing.
    if (!scratch.Ready() || !rzxml::ParseCondition(condition, kind, parsed)) return out;
    for (RZXMLElement* e : candidates) {
        if (rzxml::TestElement(e, parsed)) out.push_back(e);
    }
    return out;
}

bool AddEach(RZXMLListElement* list, const std::vector<RZXMLElement*>& candidates, const WideChar* sortKey,
             bool rejectDuplicates, int32_t capacityLimit) {
    bool last = false;
    for (RZXMLElement* e : candidates) {
        // Tested before the add, so with limit 4 and a full array of 4 the next candidate stops
        // the run even if it is a duplicate.
        if (capacityLimit >= 0 && list->count == list->capacity && list->capacity >= capacityLimit) return false;
        last = list->AddElement(e, sortKey, rejectDuplicates);
    }
    return last;
}

}  // namespace rzxml_test
