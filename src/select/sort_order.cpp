#include "sort_order.h"

#include <string.h>

#include "model/compare.h"
#include "model/wide_units.h"
#include "rzxml/syntax.hpp"

namespace rzxml {

namespace {

bool NameIs(const WideChar* name, const WideChar* units, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (name[i] != units[i]) return false;  // also stops at a shorter name's terminator
    }
    return name[length] == 0;
}

// Ordinal order of the new value against an item's value: -1, 0 or 1. An
// item without a value ranks after every value in the list's order.
int CompareWithItem(const WideChar* value, const WideChar* itemValue, SortOrder order) {
    if (itemValue == nullptr) return order == SortOrder::Ascending ? -1 : 1;
    return CompareOrdinal(value, itemValue);
}

// The binary search over the whole list, with the placement of equal
// values that hosts see: directly after the first equal item probed. The
// batch placement replays the same probes on counts (ReplayPosition in
// batch_place.h).
int32_t SearchPosition(const RZXMLListElement& list, const WideChar* value, const SortKey& key) {
    int32_t before = key.order == SortOrder::Ascending ? -1 : 1;  // new one goes before the probe
    int32_t lo = 0;
    int32_t hi = list.count;
    for (;;) {
        int32_t mid = lo + (hi - lo) / 2;
        int c = CompareWithItem(value, SortValue(list.items[mid], key), key.order);
        if (lo == mid) return c == before ? mid : mid + 1;
        if (c == 0) return mid + 1;
        if (c == before) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
}

int32_t FindPosition(const RZXMLListElement& list, const WideChar* value, const SortKey& key) {
    if (list.count == 0) return 0;
    if (key.order == SortOrder::None || value == nullptr) return list.count;
    int32_t before = key.order == SortOrder::Ascending ? -1 : 1;
    int last = CompareWithItem(value, SortValue(list.items[list.count - 1], key), key.order);
    if (last != before) return list.count;  // in order already, or equal to the last
    int first = CompareWithItem(value, SortValue(list.items[0], key), key.order);
    if (first != -before) return 0;  // before or equal to the first
    return SearchPosition(list, value, key);
}

}  // namespace

SortKey ReadSortKey(const WideChar* sortKey) {
    SortKey key;
    if (sortKey == nullptr || sortKey[0] == 0) return key;
    size_t length = CountUnits(sortKey);
    key.order = syntax::HasDescendingSuffix(sortKey, length) ? SortOrder::Descending : SortOrder::Ascending;
    key.attribute = sortKey;
    key.attributeLength = syntax::SortAttributeLength(sortKey, length);
    return key;
}

const WideChar* SortValue(const RZXMLElement* element, const SortKey& key) {
    if (element == nullptr || element->tag == nullptr || key.attribute == nullptr) return nullptr;
    for (const RZXMLAttribute* a = element->tag->firstAttribute; a != nullptr; a = a->next) {
        if (a->name != nullptr && NameIs(a->name, key.attribute, key.attributeLength)) return a->value;
    }
    return nullptr;
}

void InsertSorted(RZXMLListElement& list, RZXMLElement* element, const SortKey& key) {
    const WideChar* value = key.order == SortOrder::None ? nullptr : SortValue(element, key);
    int32_t position = FindPosition(list, value, key);
    memmove(list.items + position + 1, list.items + position,
            static_cast<size_t>(list.count - position) * sizeof(RZXMLElement*));
    list.items[position] = element;
    ++list.count;
}

}  // namespace rzxml
