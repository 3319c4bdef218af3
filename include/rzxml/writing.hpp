// rzxml/writing.hpp: an element's markup as a std::u16string sized by
// GetSerializedLength, and its outline sized by an iterative walk. Both
// refuse a tree whose links disagree (tree_links.hpp), which the library
// would write past what was measured or walk for ever.
#ifndef RZXML_WRITING_HPP
#define RZXML_WRITING_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../rzxml.h"
#include "api.hpp"
#include "result.hpp"
#include "syntax.hpp"
#include "tree_links.hpp"
#include "views.hpp"

namespace rzxml {

namespace detail {
// The element's text, sized by GetSerializedLength, for a tree already
// checked. Empty optional for a text too long for 32-bit positions (its
// measure saturates), which would otherwise come out cut short.
inline std::optional<std::u16string> LibraryText(RZXMLElement* element) {
    const int32_t length = element->GetSerializedLength();
    if (length < 0 || length >= kMaxOutputUnits) return std::nullopt;
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    const int32_t written = element->ToString(&text[0]);
    if (written != length) return std::nullopt;
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The element's text as the library writes it. Empty optional, with *error
// filled when given, for a null element (InvalidArgument), a tree whose
// links disagree (InvalidArgument) and a text too long for 32-bit
// positions (TooLarge).
inline std::optional<std::u16string> ToText(RZXMLElement* element, Result* error = nullptr) {
    if (element == nullptr) {
        detail::Fail(error, Status::InvalidArgument, "there is no element to write");
        return std::nullopt;
    }
    if (!detail::TreeLinksAgree(element)) {
        detail::FailTreeLinks(error);
        return std::nullopt;
    }
    std::optional<std::u16string> text = detail::LibraryText(element);
    if (!text) detail::Fail(error, Status::TooLarge, "the text is too large to write");
    return text;
}

inline std::size_t DecimalDigits(std::size_t n) {
    std::size_t digits = 1;
    while (n >= 10) n /= 10, ++digits;
    return digits;
}
// Units that AppendOutline appends for element, for a tree already checked.
inline std::size_t CheckedOutlineLength(const RZXMLElement* element) {
    if (element == nullptr || element->tag == nullptr) return 0;
    std::size_t baseDepth = 1;
    for (const RZXMLElement* up = element->parent; up != nullptr; up = up->parent) ++baseDepth;
    // A frame for each element whose children are being counted, with the
    // digits of their depth; a child without children of its own is
    // counted without a frame.
    struct Frame {
        const RZXMLElement* element;
        int32_t next;
        std::size_t childDigits;
    };
    std::vector<Frame> stack;
    stack.push_back({element, 0, DecimalDigits(baseDepth + 1)});
    std::size_t total = DecimalDigits(baseDepth) + TagName(element).size() + syntax::kOutlineLineEnd;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.element->children == nullptr || frame.next >= frame.element->childCount) {
            stack.pop_back();
            continue;
        }
        const RZXMLElement* child = frame.element->children[frame.next++];
        if (child == nullptr || child->tag == nullptr) continue;
        total += frame.childDigits + detail::TagName(child).size() + syntax::kOutlineLineEnd;
        if (child->children != nullptr && child->childCount > 0) {
            const std::size_t grandchildDigits = DecimalDigits(baseDepth + stack.size() + 1);
            stack.push_back({child, 0, grandchildDigits});
        }
    }
    return total;
}

// The outline is written for element's links up to its root (the depth)
// and down its subtree.
inline bool OutlineLinksAgree(const RZXMLElement* element) {
    return AncestorsEndAtARoot(element) && TreeLinksAgree(element);
}

// Units that AppendOutline appends for element: each tagged element gives
// digits(depth) + name + a line feed; an element without a tag hides its
// subtree. The depth counts from the root of the whole tree (a root is 1).
// 0 as well for a tree whose links disagree, whose outline is not written.
// Walks with an explicit stack, so any depth is fine.
inline std::size_t OutlineLength(const RZXMLElement* element) {
    if (element == nullptr || !detail::OutlineLinksAgree(element)) return 0;
    return detail::CheckedOutlineLength(element);
}

// The element's outline from AppendOutline, in a buffer of exactly the
// measured size plus the terminator. Empty, with *error filled when given,
// for a tree whose links disagree.
inline std::u16string Outline(RZXMLElement* element, Result* error = nullptr) {
    if (element == nullptr) return {};
    if (!detail::OutlineLinksAgree(element)) {
        detail::FailTreeLinks(error);
        return {};
    }
    const std::size_t length = detail::CheckedOutlineLength(element);
    if (length == 0) return {};
    std::u16string text(length + 1, u'\0');
    element->AppendOutline(&text[0]);
    text.resize(length);
    return text;
}

// The same for the owning handle.
inline std::optional<std::u16string> ToText(const ElementPtr& element, Result* error = nullptr) {
    return ToText(element.get(), error);
}
inline std::size_t OutlineLength(const ElementPtr& element) { return OutlineLength(element.get()); }
inline std::u16string Outline(const ElementPtr& element, Result* error = nullptr) {
    return Outline(element.get(), error);
}

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_WRITING_HPP
