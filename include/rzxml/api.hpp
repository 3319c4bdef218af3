// rzxml/api.hpp: the nine exports as a table of function pointers, the
// limits of the library's 32-bit positions, and the owning handles that
// release objects through the Delete exports.
#ifndef RZXML_API_HPP
#define RZXML_API_HPP

#include <cstddef>
#include <cstdint>
#include <memory>

#include "../rzxml.h"

namespace rzxml {

// Longest text, in UTF-16 units, that the library's readers take: a little
// below the 32-bit limit, so that no position or look-ahead can overflow.
inline constexpr std::size_t kMaxTextUnits = 0x7FFFFFFF - 16;

// The furthest a 32-bit output position reaches. The library's measures
// saturate there, so a measure that reaches it means "too long to write".
inline constexpr int32_t kMaxOutputUnits = 0x7FFFFFFF;

// The nine exports. Filled by LinkedApi, by Library::Open, or by the host.
struct Api {
    int32_t (*CheckVersion)(const WideChar*) = nullptr;
    RZXMLAttribute* (*CreateRZXMLAttribute)() = nullptr;
    RZXMLElement* (*CreateRZXMLElement)(const RZXMLElement*) = nullptr;
    RZXMLListElement* (*CreateRZXMLListElement)() = nullptr;
    RZXMLTag* (*CreateRZXMLTag)() = nullptr;
    void (*DeleteRZXMLAttribute)(void*) = nullptr;
    void (*DeleteRZXMLElement)(void*) = nullptr;
    void (*DeleteRZXMLListElement)(void*) = nullptr;
    void (*DeleteRZXMLTag)(void*) = nullptr;

    // True when every slot is filled.
    bool Complete() const {
        return CheckVersion && CreateRZXMLAttribute && CreateRZXMLElement && CreateRZXMLListElement && CreateRZXMLTag &&
               DeleteRZXMLAttribute && DeleteRZXMLElement && DeleteRZXMLListElement && DeleteRZXMLTag;
    }
};

// The table of a host linked against librzxml.so. Only a host that calls
// this needs the symbols at link time.
inline Api LinkedApi() {
    Api api;
    api.CheckVersion = &::CheckVersion;
    api.CreateRZXMLAttribute = &::CreateRZXMLAttribute;
    api.CreateRZXMLElement = &::CreateRZXMLElement;
    api.CreateRZXMLListElement = &::CreateRZXMLListElement;
    api.CreateRZXMLTag = &::CreateRZXMLTag;
    api.DeleteRZXMLAttribute = &::DeleteRZXMLAttribute;
    api.DeleteRZXMLElement = &::DeleteRZXMLElement;
    api.DeleteRZXMLListElement = &::DeleteRZXMLListElement;
    api.DeleteRZXMLTag = &::DeleteRZXMLTag;
    return api;
}

// Deleter for the owning handles: calls one Delete export; null is a no-op.
struct Release {
    void (*function)(void*) = nullptr;
    void operator()(void* object) const noexcept {
        if (object != nullptr && function != nullptr) function(object);
    }
};

template <class T>
using Owned = std::unique_ptr<T, Release>;
using ElementPtr = Owned<RZXMLElement>;
using ListPtr = Owned<RZXMLListElement>;
using TagPtr = Owned<RZXMLTag>;
using AttributePtr = Owned<RZXMLAttribute>;

}  // namespace rzxml

#endif  // RZXML_API_HPP
