// The writing operations of the three classes. An element's text is
// written in one depth-first walk without recursion; nothing allocates.
#include "markup_writer.h"
#include "model/tree_walk.h"
#include "rzxml.h"
#include "text_scan.h"

namespace {

// The end tag follows only a tag whose flag is exactly 0.
bool HasEndTag(const RZXMLElement& element) {
    return element.tag != nullptr && element.tag->emptyElement == 0;
}

int32_t BodyUnits(const RZXMLElement& element) {
    return rzxml::StoredUnits(element.bodyText, element.bodyTextLength);
}

int32_t EndTagNameUnits(const RZXMLElement& element) {
    return rzxml::StoredUnits(element.tag->name, element.tag->nameLength);
}

struct MeasureVisitor {
    int64_t total = 0;

    rzxml::WalkStep Enter(const RZXMLElement* element, int32_t) {
        if (element->tag != nullptr) total += rzxml::MeasureStartTag(*element->tag);
        total += rzxml::EscapeText(element->bodyText, BodyUnits(*element), nullptr, nullptr);
        return rzxml::WalkStep::Descend;
    }
    void Leave(const RZXMLElement* element, int32_t) {
        if (HasEndTag(*element)) total += static_cast<int64_t>(EndTagNameUnits(*element)) + 3;
    }
};

struct WriteVisitor {
    WideChar* output;
    int32_t* position;

    rzxml::WalkStep Enter(const RZXMLElement* element, int32_t) {
        if (element->tag != nullptr) rzxml::WriteStartTag(*element->tag, output, position);
        rzxml::EscapeText(element->bodyText, BodyUnits(*element), output, position);
        return rzxml::WalkStep::Descend;
    }
    void Leave(const RZXMLElement* element, int32_t) {
        if (!HasEndTag(*element)) return;
        rzxml::AppendUnits(output, position, u"</", 2);
        rzxml::AppendUnits(output, position, element->tag->name, EndTagNameUnits(*element));
        rzxml::AppendUnits(output, position, u">", 1);
    }
};

}  // namespace

namespace {

// A cursor a write can use: a buffer and a position that is not negative.
bool UsableCursor(const WideChar* output, const int32_t* position) {
    return output != nullptr && position != nullptr && *position >= 0;
}

}  // namespace

int32_t RZXMLAttribute::GetSerializedLength() {
    return rzxml::SaturateLength(rzxml::MeasureAttributes(this));
}

void RZXMLAttribute::Serialize(WideChar* output, int32_t* position) {
    if (!UsableCursor(output, position)) return;
    rzxml::WriteAttributes(this, output, position);
}

int32_t RZXMLTag::GetSerializedLength() { return rzxml::SaturateLength(rzxml::MeasureStartTag(*this)); }

void RZXMLTag::Serialize(WideChar* output, int32_t* position) {
    if (!UsableCursor(output, position)) return;
    rzxml::WriteStartTag(*this, output, position);
}

int32_t RZXMLElement::GetSerializedLength() {
    MeasureVisitor visitor;
    rzxml::WalkTree(static_cast<const RZXMLElement*>(this), visitor);
    return rzxml::SaturateLength(visitor.total);
}

void RZXMLElement::Serialize(WideChar* output, int32_t* position) {
    if (!UsableCursor(output, position)) return;
    WriteVisitor visitor{output, position};
    rzxml::WalkTree(static_cast<const RZXMLElement*>(this), visitor);
}

int32_t RZXMLElement::ToString(WideChar* output) {
    if (output == nullptr) return 0;
    int32_t position = 0;
    Serialize(output, &position);
    output[position] = 0;
    return position;
}
