// The writing operations of the three classes. An element's text is
// written in one document-order walk without recursion; nothing allocates.
#include "document_walk.h"
#include "markup_writer.h"
#include "rzxml.h"

namespace {

// Counts an element's start tag, body text and end tag as it is entered:
// the same sum, where every entered element is left once, as in a regular
// tree, so nothing need be done on leaving.
struct MeasureEnteringVisitor {
    static constexpr bool kPrefetchTags = false;
    int64_t total = 0;

    [[gnu::always_inline]] bool Enter(const RZXMLElement* element, int32_t) {
        const RZXMLTag* tag = element->tag;
        if (tag != nullptr) {
            total += rzxml::MeasureStartTag(*tag);
            if (tag->emptyElement == 0) total += rzxml::MeasureEndTag(*tag);
        }
        total += rzxml::EscapedUnits(element->bodyText, element->bodyTextLength);
        return true;
    }
};

// Counts the end tag when the element is left, as writing does.
struct MeasureVisitor {
    static constexpr bool kPrefetchTags = false;
    int64_t total = 0;

    [[gnu::always_inline]] bool Enter(const RZXMLElement* element, int32_t) {
        if (element->tag != nullptr) total += rzxml::MeasureStartTag(*element->tag);
        total += rzxml::EscapedUnits(element->bodyText, element->bodyTextLength);
        return true;
    }
    [[gnu::always_inline]] void Leave(const RZXMLElement* element) {
        if (rzxml::HasEndTag(*element)) total += rzxml::MeasureEndTag(*element->tag);
    }
};

struct WriteVisitor {
    static constexpr bool kPrefetchTags = false;
    rzxml::MarkupCursor cursor;

    [[gnu::always_inline]] bool Enter(const RZXMLElement* element, int32_t) {
        if (element->tag != nullptr) rzxml::WriteStartTag(*element->tag, cursor);
        cursor.PutEscapedString(element->bodyText, element->bodyTextLength);
        return true;
    }
    [[gnu::always_inline]] void Leave(const RZXMLElement* element) {
        if (rzxml::HasEndTag(*element)) rzxml::WriteEndTag(*element->tag, cursor);
    }
};

// A cursor a write can use: a buffer and a position that is not negative.
bool UsableCursor(const WideChar* output, const int32_t* position) {
    return output != nullptr && position != nullptr && *position >= 0;
}

}  // namespace

int32_t RZXMLAttribute::GetSerializedLength() { return rzxml::SaturateLength(rzxml::MeasureAttributes(this)); }

void RZXMLAttribute::Serialize(WideChar* output, int32_t* position) {
    if (!UsableCursor(output, position)) return;
    rzxml::MarkupCursor cursor{output, *position};
    rzxml::WriteAttributes(this, cursor);
    *position = cursor.position;
}

int32_t RZXMLTag::GetSerializedLength() { return rzxml::SaturateLength(rzxml::MeasureStartTag(*this)); }

void RZXMLTag::Serialize(WideChar* output, int32_t* position) {
    if (!UsableCursor(output, position)) return;
    rzxml::MarkupCursor cursor{output, *position};
    rzxml::WriteStartTag(*this, cursor);
    *position = cursor.position;
}

int32_t RZXMLElement::GetSerializedLength() {
#if !defined(RZXML_REFERENCE_PATHS)
    MeasureEnteringVisitor entering;
    if (rzxml::WalkRegularTree(static_cast<const RZXMLElement*>(this), entering)) {
        return rzxml::SaturateLength(entering.total);
    }
#endif
    // Links that do not agree with the arrays: count as the write goes. A
    // walk that found no memory for its own way back says more than any
    // write can take, since the write's walk may find it and go further.
    MeasureVisitor visitor;
    if (rzxml::WalkDocumentOrderReference(static_cast<const RZXMLElement*>(this), visitor) ==
        rzxml::ArrayWalkEnd::NoMemory) {
        return rzxml::kMaxOutputPosition;
    }
    return rzxml::SaturateLength(visitor.total);
}

void RZXMLElement::Serialize(WideChar* output, int32_t* position) {
    if (!UsableCursor(output, position)) return;
    WriteVisitor visitor{{output, *position}};
    rzxml::WalkDocumentOrderReference(static_cast<const RZXMLElement*>(this), visitor);
    *position = visitor.cursor.position;
}

int32_t RZXMLElement::ToString(WideChar* output) {
    if (output == nullptr) return 0;
    int32_t position = 0;
    Serialize(output, &position);
    output[position] = 0;
    return position;
}
