/*
 * Writes an element tree as text with a line for each element, indented by depth. An element
 * without children is written whole by the library; one with children is split into start tag and
 * body text, the children's lines, and an end tag. The walk keeps its own stack in place of
 * recursion, so a deep tree does not use up the call stack. A piece that cannot be written makes
 * the whole result nullopt.
 */
#include "indented_text.h"

#include <new>
#include <vector>

namespace rzxml_tool {

namespace {

// The start tag as the tag writes it.
bool AppendStartTag(RZXMLTag* tag, std::u16string* out) {
    // The length is asked for first so that the tag can be written straight into the enlarged
    // text; a final position that differs from it counts as failure.
    const int32_t length = tag->GetSerializedLength();
    if (length < 0 || length >= rzxml::kMaxOutputUnits) return false;
    const std::size_t start = out->size();
    out->resize(start + static_cast<std::size_t>(length));
    int32_t position = 0;
    tag->Serialize(&(*out)[start], &position);
    return position == length;
}

// The body text, escaped by the library: a tagless, childless element
// writes nothing but its body text.
bool AppendBodyText(const rzxml::Library& library, const RZXMLElement* element, std::u16string* out) {
    if (element->bodyText == nullptr || element->bodyTextLength <= 0) return true;
    rzxml::ElementPtr body = library.NewElement();
    if (!body) throw std::bad_alloc();
    body->SetBodyText(std::u16string(rzxml::BodyText(element)).c_str());
    std::optional<std::u16string> text = rzxml::ToText(body.get());
    if (!text) return false;
    *out += *text;
    return true;
}

// Only a tag whose emptyElement is 0 is closed by an end tag.
bool HasEndTag(const RZXMLElement* element) { return element->tag != nullptr && element->tag->emptyElement == 0; }

void AppendEndTag(const RZXMLElement* element, std::u16string* out) {
    *out += u"</";
    *out += rzxml::TagName(element);
    *out += u'>';
}

}  // namespace

// A null root gives an empty text, not a failure.
std::optional<std::u16string> IndentedText(const rzxml::Library& library, RZXMLElement* root, std::size_t indent) {
    std::u16string out;
    struct Frame {
        RZXMLElement* element;
        int32_t next;  // the next child to write
    };
    std::vector<Frame> stack;
    auto startLine = [&](std::size_t depth) {
        // The break goes before each line but the first, so the result ends without one. At depth
        // 2 with indent 2 the line starts with 4 blanks.
        if (!out.empty()) out += u'\n';
        out.append(depth * indent, u' ');
    };
    auto open = [&](RZXMLElement* element) -> bool {
        startLine(stack.size());
        if (element->GetChildCount() == 0) {
            std::optional<std::u16string> whole = rzxml::ToText(element);
            if (!whole) return false;
            out += *whole;
            return true;
        }
        // An element with children but no tag still takes up a level, so its children are indented
        // below it.
        if (element->tag != nullptr && !AppendStartTag(element->tag, &out)) return false;
        if (!AppendBodyText(library, element, &out)) return false;
        stack.push_back({element, 0});
        return true;
    };
    if (root == nullptr) return out;
    if (!open(root)) return std::nullopt;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.element->GetChildCount()) {
            // next is advanced before open, because open may push onto the stack and leave frame
            // dangling.
            RZXMLElement* child = frame.element->GetChild(frame.next++);
            if (child != nullptr && !open(child)) return std::nullopt;
            continue;
        }
        // The pointer is copied out since pop_back destroys the frame. After the pop the stack's
        // size is the element's own depth again, which lines its end tag up with its start tag.
        RZXMLElement* element = frame.element;
        stack.pop_back();
        if (HasEndTag(element)) {
            startLine(stack.size());
            AppendEndTag(element, &out);
        }
    }
    return out;
}

}  // namespace rzxml_tool
