#include "child_array.h"

#include <string.h>

#include "construct.h"

namespace rzxml {

using detail::Construct;

namespace {

size_t ArrayBytes(int64_t slots) {
    return sizeof(ChildArrayHeader) + static_cast<size_t>(slots) * sizeof(RZXMLElement*);
}

// True for an array with a page of its own, which can grow or shrink where
// it is.
bool HasLonePage(RZXMLElement** slots) {
    return !IsBareSlot(slots) && SlotsOffset(slots) == kLoneOffset + sizeof(ChildArrayHeader);
}

// Moves element's array into a block of exactly capacity slots; false
// (nothing changed) when memory runs out.
bool MoveArray(RZXMLElement& element, int32_t capacity, PageBuilder* builder) {
    RZXMLElement** old = element.children;
    const int32_t kept = element.childCount < capacity ? element.childCount : capacity;
    const size_t bytes = ArrayBytes(capacity);
    RZXMLElement** slots = nullptr;
    if (old != nullptr && HasLonePage(old) && (builder == nullptr || bytes > kLargestCarvedBytes)) {
        auto* header = static_cast<ChildArrayHeader*>(ResizeLoneBlock(ChildArrayHeaderOf(old), bytes));
        if (header == nullptr) return false;
        header->capacity = capacity;
        slots = reinterpret_cast<RZXMLElement**>(header + 1);
    } else {
        if (capacity == 1 && builder != nullptr) {
            slots = TakeBareSlot(*builder);
            if (slots == nullptr) return false;
        } else {
            uint32_t offset = 0;
            auto* header = static_cast<ChildArrayHeader*>(TakeBlock(builder, bytes, alignof(RZXMLElement*), &offset));
            if (header == nullptr) return false;
            header->capacity = capacity;
            header->unused = 0;
            header->place = PlaceOf(offset + static_cast<uint32_t>(sizeof(ChildArrayHeader)));
            slots = reinterpret_cast<RZXMLElement**>(header + 1);
        }
        if (old != nullptr) {
            memcpy(slots, old, static_cast<size_t>(kept) * sizeof(RZXMLElement*));
            Reclaimer reclaimer;
            DropChildArray(old, reclaimer);
        }
    }
    element.children = slots;
    return true;
}

}  // namespace

bool ReserveChildSlots(RZXMLElement& element, int64_t slots, PageBuilder* builder) {
    const int32_t capacity = ChildCapacity(element);
    if (slots <= capacity) return true;
    if (slots > INT32_MAX) return false;
    // A parse or copy starts with one slot, as most elements that have
    // children have one; an element a host builds starts with four.
    const int32_t first = builder != nullptr ? 1 : 4;
    int64_t grown = capacity == 0 ? first : capacity < 4 ? 4 : static_cast<int64_t>(capacity) * 2;
    if (grown > INT32_MAX) grown = INT32_MAX;
    if (grown < slots) grown = slots;
    if (MoveArray(element, static_cast<int32_t>(grown), builder)) return true;
    // Generous growth failed; the exact size may still fit.
    return grown > slots && MoveArray(element, static_cast<int32_t>(slots), builder);
}

bool ReserveExactChildSlots(RZXMLElement& element, int32_t slots, PageBuilder* builder) {
    if (slots <= ChildCapacity(element)) return true;
    return MoveArray(element, slots, builder);
}

void ReleaseChildArray(RZXMLElement& element) {
    Reclaimer reclaimer;
    ReleaseChildArray(element, reclaimer);
}

void TrimChildArray(RZXMLElement& element) {
    if (element.childCount <= 0) {
        ReleaseChildArray(element);
        return;
    }
    if (element.childCount > ChildCapacity(element) / 4) return;
    MoveArray(element, element.childCount, nullptr);
}

bool AppendFreshChildGrowing(RZXMLElement& element, RZXMLElement* child, PageBuilder* builder) {
    if (element.children == nullptr && element.childCount == 0 && builder != nullptr) {
        // A parsed element's first child, by far the most common growth.
        element.children = TakeBareSlot(*builder);
        if (element.children == nullptr) return false;
    } else if (!ReserveChildSlots(element, static_cast<int64_t>(element.childCount) + 1, builder)) {
        return false;
    }
    PlaceChild(element, element.childCount, child);
    ++element.childCount;
    return true;
}

RZXMLElement* AppendNewChildGrowing(RZXMLElement& element, PageBuilder& builder) {
    const bool first = element.children == nullptr;
    if (first && element.childCount == 0) {
        element.children = TakeBareSlot(builder);
        if (element.children == nullptr) return nullptr;
    } else if (!ReserveChildSlots(element, static_cast<int64_t>(element.childCount) + 1, &builder)) {
        return nullptr;
    }
    RZXMLElement* child = Construct::NewElement(&builder);
    if (child == nullptr) {
        // Spare room made in an array that was there stays; an array made
        // for this child goes again, as an element without children has none.
        if (first && element.children != nullptr) {
            Reclaimer reclaimer;
            DropChildArray(element.children, reclaimer);
            element.children = nullptr;
        }
        return nullptr;
    }
    PlaceChild(element, element.childCount, child);
    ++element.childCount;
    return child;
}

int32_t FindChildIndex(const RZXMLElement& element, const RZXMLElement* child) {
    if (element.children == nullptr || child == nullptr) return -1;
    int32_t hint = Construct::IndexInParent(*child);
    if (hint >= 0 && hint < element.childCount && element.children[hint] == child) return hint;
    for (int32_t i = 0; i < element.childCount; ++i) {
        if (element.children[i] == child) return i;
    }
    return -1;
}

}  // namespace rzxml
