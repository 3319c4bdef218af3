// Builders and readers shared by the selection tests.
#ifndef RZXML_TESTS_SELECT_SUPPORT_H
#define RZXML_TESTS_SELECT_SUPPORT_H

#include <memory>
#include <string>

#include "rzxml.h"
#include "support/wide.h"

namespace rzxml_test {

using ListPtr = std::unique_ptr<RZXMLListElement, void (*)(void*)>;
using ElementPtr = std::unique_ptr<RZXMLElement, void (*)(void*)>;

inline ListPtr NewList() { return ListPtr(CreateRZXMLListElement(), DeleteRZXMLListElement); }

// A string for failure messages: quoted, or (null).
inline std::string Show(const char16_t* s) { return s == nullptr ? "(null)" : "'" + Narrow(s) + "'"; }

// Appends an attribute with exactly this name and value (either may be
// null) to the element's tag, even when the name is already there.
inline void AddAttribute(RZXMLElement* element, const char16_t* name, const char16_t* value) {
    RZXMLAttribute* a = element->tag->NewAttribute();
    a->SetName(name);
    a->SetValue(value);
}

// The tag names of the list's elements, comma-separated; "-" for none.
inline std::string ListTags(RZXMLListElement* list) {
    std::string out;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        if (i > 0) out += ",";
        const WideChar* name = list->GetElement(i)->GetTagName();
        out += name == nullptr ? "-" : Narrow(name);
    }
    return out;
}

// The values of attribute name for the list's elements; "-" for none.
inline std::string ListValues(RZXMLListElement* list, const char16_t* name) {
    std::string out;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        if (i > 0) out += ",";
        const WideChar* value = list->GetElement(i)->GetAttributeValueByName(name);
        out += value == nullptr ? "-" : Narrow(value);
    }
    return out;
}

}  // namespace rzxml_test

#endif
