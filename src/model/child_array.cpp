#include "child_array.h"

#include "construct.h"
#include "storage.h"

namespace rzxml {

using detail::Construct;

bool ReserveChildSlots(RZXMLElement& element, int64_t slots) {
    int32_t& capacity = Construct::ChildCapacity(element);
    if (element.children == nullptr) capacity = 0;
    if (slots <= capacity) return true;
    if (slots > INT32_MAX) return false;
    int64_t grown = capacity < 4 ? 4 : static_cast<int64_t>(capacity) * 2;
    if (grown > INT32_MAX) grown = INT32_MAX;
    if (grown < slots) grown = slots;
    void* block = ResizeBlock(element.children, static_cast<size_t>(grown) * sizeof(RZXMLElement*));
    if (block == nullptr && grown > slots) {
        // Generous growth failed; the exact size may still fit.
        grown = slots;
        block = ResizeBlock(element.children, static_cast<size_t>(grown) * sizeof(RZXMLElement*));
    }
    if (block == nullptr) return false;
    element.children = static_cast<RZXMLElement**>(block);
    capacity = static_cast<int32_t>(grown);
    return true;
}

bool ReserveExactChildSlots(RZXMLElement& element, int32_t slots) {
    int32_t& capacity = Construct::ChildCapacity(element);
    if (element.children == nullptr) capacity = 0;
    if (slots <= capacity) return true;
    void* block = ResizeBlock(element.children, static_cast<size_t>(slots) * sizeof(RZXMLElement*));
    if (block == nullptr) return false;
    element.children = static_cast<RZXMLElement**>(block);
    capacity = slots;
    return true;
}

void ReleaseChildArray(RZXMLElement& element) {
    ResizeBlock(element.children, 0);
    element.children = nullptr;
    element.childCount = 0;
    Construct::ChildCapacity(element) = 0;
}

void TrimChildArray(RZXMLElement& element) {
    if (element.childCount <= 0) {
        ReleaseChildArray(element);
        return;
    }
    int32_t& capacity = Construct::ChildCapacity(element);
    if (element.childCount > capacity / 4) return;
    void* block = ResizeBlock(element.children,
                              static_cast<size_t>(element.childCount) * sizeof(RZXMLElement*));
    if (block == nullptr) return;
    element.children = static_cast<RZXMLElement**>(block);
    capacity = element.childCount;
}

void PlaceChild(RZXMLElement& element, int32_t index, RZXMLElement* child) {
    element.children[index] = child;
    child->parent = &element;
    Construct::IndexInParent(*child) = index;
}

bool AppendFreshChild(RZXMLElement& element, RZXMLElement* child) {
    if (!ReserveChildSlots(element, static_cast<int64_t>(element.childCount) + 1)) return false;
    PlaceChild(element, element.childCount, child);
    ++element.childCount;
    return true;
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
