// The tag: a name, a self-closing flag and the head of an attribute chain.
#include "attribute_chain.h"
#include "compare.h"
#include "construct.h"
#include "storage.h"

using rzxml::detail::Construct;

RZXMLTag::RZXMLTag() : name(nullptr), nameLength(0), firstAttribute(nullptr), emptyElement(0), storageOffset(0) {}

// The library releases tags through Construct::Destroy and never runs
// this; it releases what the tag owns all the same.
RZXMLTag::~RZXMLTag() {
    rzxml::Reclaimer reclaimer;
    rzxml::ReleaseString(&name, &nameLength, reclaimer);
    Construct::Destroy(firstAttribute, reclaimer);
    firstAttribute = nullptr;
}

#if defined(RZXML_MSVC_SLOT0)
void* RZXMLTag::DeletingDestructor(unsigned int flags) { return Construct::DeletingDestructor(this, flags); }
#endif

void Construct::Destroy(RZXMLTag* tag, rzxml::Reclaimer& reclaimer) {
    if (tag == nullptr) return;
    rzxml::FreeString(tag->name, reclaimer);
    // Most tags have no attributes: no call for them.
    if (tag->firstAttribute != nullptr) Destroy(tag->firstAttribute, reclaimer);
    Drop(tag, reclaimer);
}

void Construct::Destroy(RZXMLTag* tag) {
    rzxml::Reclaimer reclaimer;
    Destroy(tag, reclaimer);
}

RZXMLTag* Construct::CopyTag(const RZXMLTag* source, rzxml::PageBuilder* builder) {
    RZXMLTag* copy = NewTag(builder);
    if (copy == nullptr || source == nullptr) return copy;
    copy->emptyElement = source->emptyElement;
    // Measured anew, as SetName would: the public length may not match.
    if (!rzxml::AssignString(&copy->name, &copy->nameLength, source->name, builder)) {
        Destroy(copy);
        return nullptr;
    }
    if (source->firstAttribute != nullptr) {
        copy->firstAttribute = CopyChain(source->firstAttribute, builder);
        if (copy->firstAttribute == nullptr) {
            Destroy(copy);
            return nullptr;
        }
    }
    return copy;
}

bool RZXMLTag::AppendAttribute(RZXMLAttribute* attribute) {
    if (attribute == nullptr) return true;
    if (firstAttribute == nullptr) {
        firstAttribute = attribute;
        return true;
    }
    return firstAttribute->AppendAttribute(attribute);
}

RZXMLAttribute* RZXMLTag::NewAttribute() {
    if (firstAttribute != nullptr) return firstAttribute->NewAttribute();
    firstAttribute = Construct::NewAttribute();
    return firstAttribute;
}

bool RZXMLTag::RemoveAttribute(const WideChar* wanted) {
    if (firstAttribute == nullptr) return true;
    if (wanted == nullptr) {
        Construct::Destroy(firstAttribute);
        firstAttribute = nullptr;
        return true;
    }
    if (rzxml::HeadHasNameOrRemoveLater(firstAttribute, wanted)) {
        firstAttribute = rzxml::ReplaceAfterRemoval(firstAttribute);
    }
    return true;
}

namespace {

// The attribute index steps along the chain; index <= 0 is the first.
RZXMLAttribute* AttributeAt(RZXMLAttribute* first, int32_t index) {
    RZXMLAttribute* a = first;
    for (int32_t i = 0; a != nullptr && i < index; ++i) a = a->next;
    return a;
}

}  // namespace

WideChar* RZXMLTag::GetAttributeName(int32_t index) {
    RZXMLAttribute* a = AttributeAt(firstAttribute, index);
    return a == nullptr ? nullptr : a->name;
}

WideChar* RZXMLTag::GetAttributeValue(int32_t index) {
    RZXMLAttribute* a = AttributeAt(firstAttribute, index);
    return a == nullptr ? nullptr : a->value;
}

WideChar* RZXMLTag::GetAttributeValueByName(const WideChar* wanted) {
    if (firstAttribute == nullptr) return nullptr;
    return firstAttribute->GetValueByName(wanted);
}

WideChar* RZXMLTag::GetName() { return name; }

int32_t RZXMLTag::IsEmptyElement() { return emptyElement; }

int32_t RZXMLTag::GetAttributeCount() {
    int32_t count = 0;
    for (RZXMLAttribute* a = firstAttribute; a != nullptr && count < INT32_MAX; a = a->next) ++count;
    return count;
}

bool RZXMLTag::ReservedSlot() { return true; }

bool RZXMLTag::HasAttribute(const WideChar* wanted) {
    return firstAttribute != nullptr && firstAttribute->HasAttribute(wanted);
}

// Without memory for the copy the old name stays.
void RZXMLTag::SetName(const WideChar* text) { rzxml::AssignString(&name, &nameLength, text); }

void RZXMLTag::SetEmptyElement(int32_t flag) { emptyElement = flag; }

bool RZXMLTag::SetAttribute(const WideChar* newName, const WideChar* newValue) {
    if (firstAttribute != nullptr) return firstAttribute->SetAttribute(newName, newValue);
    // A tag without attributes takes the pair even without a name.
    firstAttribute = Construct::NewAttribute(newName, newValue);
    return firstAttribute != nullptr;
}
