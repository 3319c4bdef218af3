// rzxml/views.hpp: the library's strings as std::u16string_view: any
// string of the raw level, and (for the layer) tag names, body texts,
// attribute names and values read by their length members.
#ifndef RZXML_VIEWS_HPP
#define RZXML_VIEWS_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../rzxml.h"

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

// The element's tag name; empty without a tag or a name.
inline std::u16string_view TagName(const RZXMLElement* element) {
    if (element == nullptr || element->tag == nullptr) return {};
    return Member(element->tag->name, element->tag->nameLength);
}

// The element's body text; empty when it has none.
inline std::u16string_view BodyText(const RZXMLElement* element) {
    if (element == nullptr) return {};
    return Member(element->bodyText, element->bodyTextLength);
}

// The attribute's name and value; empty when missing.
inline std::u16string_view Name(const RZXMLAttribute* attribute) {
    return attribute == nullptr ? std::u16string_view() : Member(attribute->name, attribute->nameLength);
}
inline std::u16string_view Value(const RZXMLAttribute* attribute) {
    return attribute == nullptr ? std::u16string_view() : Member(attribute->value, attribute->valueLength);
}
}  // namespace detail

}  // namespace rzxml

#endif  // RZXML_VIEWS_HPP
