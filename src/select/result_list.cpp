// The result list: an array of element pointers that grows 2000 slots at a
// time and is kept in the order of each addition's sort key.
#include <new>

#include "list_store.h"
#include "model/construct.h"
#include "model/storage.h"

RZXMLListElement::RZXMLListElement() : count(0), capacity(0), items(nullptr) {}

RZXMLListElement::~RZXMLListElement() { Clear(); }

// A list is made alone, never in a parse, so it has a page of its own:
// every object of the library is released the same way.
RZXMLListElement* rzxml::detail::Construct::NewList() {
    uint32_t offset = 0;
    void* block = TakeLoneBlock(sizeof(RZXMLListElement), &offset);
    return block == nullptr ? nullptr : new (block) RZXMLListElement();
}

#if defined(RZXML_MSVC_SLOT0)
void* RZXMLListElement::DeletingDestructor(unsigned int flags) {
    return rzxml::detail::Construct::DeletingDestructor(this, flags);
}
#endif

void rzxml::detail::Construct::Destroy(RZXMLListElement* list) {
    if (list == nullptr) return;
    list->~RZXMLListElement();
    DropBlocks(PageAt(list, kLoneOffset), 1);
}

namespace rzxml {

namespace {

bool Holds(const RZXMLListElement& list, const RZXMLElement* element) {
    for (int32_t i = 0; i < list.count; ++i) {
        if (list.items[i] == element) return true;
    }
    return false;
}

}  // namespace

bool GrowList(RZXMLListElement& list) {
    if (list.capacity > INT32_MAX - kListGrowth) return false;
    int32_t grown = list.capacity + kListGrowth;
    void* block = ResizeHeapBlock(list.items, static_cast<size_t>(grown) * sizeof(RZXMLElement*));
    if (block == nullptr) return false;
    list.items = static_cast<RZXMLElement**>(block);
    list.capacity = grown;
    return true;
}

StoreOutcome StoreElement(RZXMLListElement& list, RZXMLElement* element, const SortKey& key, bool rejectDuplicates) {
    if (element == nullptr) return StoreOutcome::Refused;
    if (list.count >= list.capacity && !GrowList(list)) return StoreOutcome::NoMemory;
    if (rejectDuplicates && Holds(list, element)) return StoreOutcome::Refused;
    InsertSorted(list, element, key);
    return StoreOutcome::Stored;
}

}  // namespace rzxml

int32_t RZXMLListElement::GetCount() { return count; }

bool RZXMLListElement::AddElement(RZXMLElement* element, const WideChar* sortKey, bool rejectDuplicates) {
    if (element == nullptr) return false;
    return rzxml::StoreElement(*this, element, rzxml::ReadSortKey(sortKey), rejectDuplicates) ==
           rzxml::StoreOutcome::Stored;
}

// The array goes whatever count says, so a list emptied by hand leaks nothing.
bool RZXMLListElement::Clear() {
    rzxml::ResizeHeapBlock(items, 0);
    items = nullptr;
    count = 0;
    capacity = 0;
    return true;
}

RZXMLElement* RZXMLListElement::GetElement(int32_t index) {
    if (index < 0 || index >= count || items == nullptr) return nullptr;
    return items[index];
}
