// The attribute chain. Chains can be long, so every walk along `next`
// is a loop, destruction and copying included.
#include "attribute_chain.h"
#include "compare.h"
#include "construct.h"
#include "storage.h"

using rzxml::detail::Construct;

// storageOffset sits between the public members or after them, as the
// pointer size decides (rzxml.h), so it is set here rather than in order.
RZXMLAttribute::RZXMLAttribute() : name(nullptr), nameLength(0), value(nullptr), valueLength(0), next(nullptr) {
    storageOffset = 0;
}

// The library releases attributes through Construct::Destroy and never
// runs this; it releases what the attribute owns all the same.
RZXMLAttribute::~RZXMLAttribute() {
    rzxml::Reclaimer reclaimer;
    Construct::Destroy(next, reclaimer);
    next = nullptr;
    rzxml::ReleaseString(&name, &nameLength, reclaimer);
    rzxml::ReleaseString(&value, &valueLength, reclaimer);
}

#if defined(RZXML_MSVC_SLOT0)
void* RZXMLAttribute::DeletingDestructor(unsigned int flags) { return Construct::DeletingDestructor(this, flags); }
#endif

// A loop over the chain, so a long chain never recurses.
void Construct::Destroy(RZXMLAttribute* chain, rzxml::Reclaimer& reclaimer) {
    while (chain != nullptr) {
        RZXMLAttribute* following = chain->next;
        rzxml::FreeString(chain->name, reclaimer);
        rzxml::FreeString(chain->value, reclaimer);
        Drop(chain, reclaimer);
        chain = following;
    }
}

void Construct::Destroy(RZXMLAttribute* chain) {
    rzxml::Reclaimer reclaimer;
    Destroy(chain, reclaimer);
}

namespace {

RZXMLAttribute* LastOfChain(RZXMLAttribute* head) {
    while (head->next != nullptr) head = head->next;
    return head;
}

}  // namespace

RZXMLAttribute* Construct::NewAttribute(const WideChar* name, const WideChar* value) {
    RZXMLAttribute* attribute = NewAttribute();
    if (attribute == nullptr) return nullptr;
    if (!rzxml::AssignString(&attribute->name, &attribute->nameLength, name) ||
        !rzxml::AssignString(&attribute->value, &attribute->valueLength, value)) {
        Destroy(attribute);
        return nullptr;
    }
    return attribute;
}

RZXMLAttribute* Construct::CopyChain(const RZXMLAttribute* source, rzxml::PageBuilder* builder) {
    RZXMLAttribute* head = nullptr;
    RZXMLAttribute** tail = &head;
    for (; source != nullptr; source = source->next) {
        RZXMLAttribute* copy = NewAttribute(builder);
        if (copy == nullptr) {
            Destroy(head);
            return nullptr;
        }
        *tail = copy;
        tail = &copy->next;
        // Each string is measured anew: the length members are public and
        // may not match, and copying by them could read past the string.
        if (!rzxml::AssignString(&copy->name, &copy->nameLength, source->name, builder) ||
            !rzxml::AssignString(&copy->value, &copy->valueLength, source->value, builder)) {
            Destroy(head);
            return nullptr;
        }
    }
    return head;
}

// Refuses a chain that would come back on itself once linked: one that
// starts inside this chain, or one that reaches this chain's last attribute.
// Both show on the two walks an append makes anyway.
bool RZXMLAttribute::AppendAttribute(RZXMLAttribute* attribute) {
    if (attribute == nullptr) return true;
    RZXMLAttribute* last = this;
    for (;;) {
        if (last == attribute) return false;
        if (last->next == nullptr) break;
        last = last->next;
    }
    for (const RZXMLAttribute* a = attribute; a != nullptr; a = a->next) {
        if (a == last) return false;
    }
    last->next = attribute;
    return true;
}

RZXMLAttribute* RZXMLAttribute::NewAttribute() {
    RZXMLAttribute* attribute = Construct::NewAttribute();
    if (attribute != nullptr) LastOfChain(this)->next = attribute;
    return attribute;
}

WideChar* RZXMLAttribute::GetName() { return name; }

RZXMLAttribute* RZXMLAttribute::GetNext() { return next; }

WideChar* RZXMLAttribute::GetValue() { return value; }

WideChar* RZXMLAttribute::GetValueByName(const WideChar* wanted) {
    for (RZXMLAttribute* a = this; a != nullptr; a = a->next) {
        if (rzxml::SameName(a->name, wanted)) return a->value;
    }
    return nullptr;
}

bool RZXMLAttribute::HasAttribute(const WideChar* wanted) {
    for (RZXMLAttribute* a = this; a != nullptr; a = a->next) {
        if (rzxml::SameName(a->name, wanted)) return true;
    }
    return false;
}

void RZXMLAttribute::ReservedSlot() {}

// Without memory for the copy the old name stays.
void RZXMLAttribute::SetName(const WideChar* text) { rzxml::AssignString(&name, &nameLength, text); }

// Without memory for the copy the old value stays.
void RZXMLAttribute::SetValue(const WideChar* text) { rzxml::AssignString(&value, &valueLength, text); }

// Unlike a plain setter this one can report running out of memory, so it
// does: false, with the chain as it was.
bool RZXMLAttribute::SetAttribute(const WideChar* newName, const WideChar* newValue) {
    if (newName == nullptr) return false;
    RZXMLAttribute* a = this;
    for (;;) {
        if (a->name == nullptr) {
            // A nameless attribute takes both; copy both first so a failure changes nothing.
            WideChar* nameCopy = nullptr;
            int32_t nameCount = 0;
            WideChar* valueCopy = nullptr;
            int32_t valueCount = 0;
            if (!rzxml::AssignString(&nameCopy, &nameCount, newName)) return false;
            if (!rzxml::AssignString(&valueCopy, &valueCount, newValue)) {
                rzxml::FreeString(nameCopy);
                return false;
            }
            rzxml::ReleaseString(&a->name, &a->nameLength);
            rzxml::ReleaseString(&a->value, &a->valueLength);
            a->name = nameCopy;
            a->nameLength = nameCount;
            a->value = valueCopy;
            a->valueLength = valueCount;
            return true;
        }
        if (rzxml::CompareIgnoringAsciiCase(a->name, newName) == 0) {
            return rzxml::AssignString(&a->value, &a->valueLength, newValue);
        }
        if (a->next == nullptr) break;
        a = a->next;
    }
    RZXMLAttribute* added = Construct::NewAttribute(newName, newValue);
    if (added == nullptr) return false;
    a->next = added;
    return true;
}

RZXMLAttribute* rzxml::ReplaceAfterRemoval(RZXMLAttribute* victim) {
    RZXMLAttribute* rest = victim->next;
    RZXMLAttribute* copy = Construct::CopyChain(rest);
    if (copy != nullptr || rest == nullptr) {
        Construct::Destroy(victim);  // takes the old successors with it
        return copy;
    }
    victim->next = nullptr;
    Construct::Destroy(victim);
    return rest;
}

bool rzxml::HeadHasNameOrRemoveLater(RZXMLAttribute* head, const WideChar* wanted) {
    if (SameName(head->name, wanted)) return true;
    for (RZXMLAttribute* before = head; before->next != nullptr; before = before->next) {
        if (SameName(before->next->name, wanted)) {
            before->next = ReplaceAfterRemoval(before->next);
            break;
        }
    }
    return false;
}
