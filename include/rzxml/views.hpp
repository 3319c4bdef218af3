// rzxml/views.hpp: the library's strings as std::u16string_view: tag names,
// body texts, attribute names and values, an element's attribute by name.
#ifndef RZXML_VIEWS_HPP
#define RZXML_VIEWS_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../rzxml.h"
#include "api.hpp"
#include "result.hpp"
#include "unicode.hpp"

namespace rzxml {

// A library string as a view; null reads as empty.
inline std::u16string_view View(const WideChar* text) {
    return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

namespace detail {
// A string member with its length member, as the library's writer reads
// them: a missing string or a negative length is empty.
inline std::u16string_view Member(const WideChar* text, int32_t length) {
    if (text == nullptr || length < 0) return {};
    return std::u16string_view(text, static_cast<std::size_t>(length));
}
}  // namespace detail

// The element's tag name; empty without a tag or a name.
inline std::u16string_view TagName(const RZXMLElement* element) {
    if (element == nullptr || element->tag == nullptr) return {};
    return detail::Member(element->tag->name, element->tag->nameLength);
}

// The element's body text; empty when it has none.
inline std::u16string_view BodyText(const RZXMLElement* element) {
    if (element == nullptr) return {};
    return detail::Member(element->bodyText, element->bodyTextLength);
}

// The attribute's name and value; empty when missing.
inline std::u16string_view Name(const RZXMLAttribute* attribute) {
    return attribute == nullptr ? std::u16string_view() : detail::Member(attribute->name, attribute->nameLength);
}
inline std::u16string_view Value(const RZXMLAttribute* attribute) {
    return attribute == nullptr ? std::u16string_view() : detail::Member(attribute->value, attribute->valueLength);
}

// The value of the element's first attribute named exactly name (its
// GetAttributeValueByName); empty when there is none, and for a name that
// holds a NUL or, in the UTF-8 form, is not UTF-8.
inline std::u16string_view AttributeValue(RZXMLElement* element, std::u16string_view name) {
    if (element == nullptr || name.find(u'\0') != std::u16string_view::npos) return {};
    return View(element->GetAttributeValueByName(std::u16string(name).c_str()));
}
inline std::u16string_view AttributeValue(RZXMLElement* element, std::string_view name) {
    Result decoded;
    const std::u16string wide = Utf8ToUtf16(name, &decoded);
    return decoded ? AttributeValue(element, wide) : std::u16string_view();
}

// The same for the owning handles.
inline std::u16string_view AttributeValue(const ElementPtr& element, std::u16string_view name) {
    return AttributeValue(element.get(), name);
}
inline std::u16string_view AttributeValue(const ElementPtr& element, std::string_view name) {
    return AttributeValue(element.get(), name);
}
inline std::u16string_view TagName(const ElementPtr& element) { return TagName(element.get()); }
inline std::u16string_view BodyText(const ElementPtr& element) { return BodyText(element.get()); }
inline std::u16string_view Name(const AttributePtr& attribute) { return Name(attribute.get()); }
inline std::u16string_view Value(const AttributePtr& attribute) { return Value(attribute.get()); }

}  // namespace rzxml

#endif  // RZXML_VIEWS_HPP
