// The nine C exports: version check, factories and the release routine.
#include <string.h>

#include "model/compare.h"
#include "model/construct.h"
#include "model/storage.h"

using rzxml::detail::Construct;

namespace {

// The version rzxml.h gives hosts is the one the library serves.
constexpr WideChar kInterfaceVersion[] = RZXML_INTERFACE_VERSION;
constexpr int32_t kInterfaceVersionLength = 16;
static_assert(sizeof(kInterfaceVersion) / sizeof(WideChar) == kInterfaceVersionLength + 1,
              "an interface version is 16 units");

}  // namespace

// The release routine destroys an object of any of the four kinds through
// its own virtual destructor. C++ needs the static type for that, so the
// routine recognises the kind by the object's vtable pointer, compared with
// that of a throwaway object of each class (cheap: they own nothing).
Construct::Kind Construct::KindOf(const void* object) {
    const void* seen = nullptr;
    memcpy(&seen, object, sizeof seen);
    auto same = [seen](const void* probe) {
        const void* expected = nullptr;
        memcpy(&expected, probe, sizeof expected);
        return seen == expected;
    };
    {
        RZXMLElement probe;
        if (same(&probe)) return Kind::Element;
    }
    {
        RZXMLAttribute probe;
        if (same(&probe)) return Kind::Attribute;
    }
    {
        RZXMLTag probe;
        if (same(&probe)) return Kind::Tag;
    }
    {
        RZXMLListElement probe;
        if (same(&probe)) return Kind::List;
    }
    return Kind::Unknown;
}

#pragma GCC visibility push(default)
extern "C" {

int32_t CheckVersion(const WideChar* version) {
    if (version == nullptr) return 0;
    int32_t length = 0;
    for (; length <= kInterfaceVersionLength && version[length] != 0; ++length) {
    }
    if (length != kInterfaceVersionLength) return 0;
    return rzxml::CompareIgnoringAsciiCase(version, kInterfaceVersion) <= 0 ? 1 : 0;
}

RZXMLAttribute* CreateRZXMLAttribute() { return Construct::NewAttribute(); }

RZXMLElement* CreateRZXMLElement(const RZXMLElement* source) { return Construct::CopyElement(source); }

RZXMLListElement* CreateRZXMLListElement() { return Construct::NewList(); }

RZXMLTag* CreateRZXMLTag() { return Construct::NewTag(); }

void DeleteRZXMLElement(void* object) {
    if (object == nullptr) return;
    switch (Construct::KindOf(object)) {
        case Construct::Kind::Attribute: Construct::Destroy(static_cast<RZXMLAttribute*>(object)); break;
        case Construct::Kind::Tag: Construct::Destroy(static_cast<RZXMLTag*>(object)); break;
        case Construct::Kind::Element: {
            // An element in a tree belongs to its parent, which releases it.
            RZXMLElement* element = static_cast<RZXMLElement*>(object);
            if (element->parent == nullptr) Construct::Destroy(element);
            break;
        }
        case Construct::Kind::List: Construct::Destroy(static_cast<RZXMLListElement*>(object)); break;
        case Construct::Kind::Unknown: break;  // not one of ours: leave it alone
    }
}

void DeleteRZXMLAttribute(void* object) __attribute__((alias("DeleteRZXMLElement")));
void DeleteRZXMLListElement(void* object) __attribute__((alias("DeleteRZXMLElement")));
void DeleteRZXMLTag(void* object) __attribute__((alias("DeleteRZXMLElement")));

}  // extern "C"
#pragma GCC visibility pop
