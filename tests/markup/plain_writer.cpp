/*
 * Measures and writes elements, tags and attribute chains as markup, and appends an outline of a
 * tree. Measuring and writing are separate code that must agree unit for unit: TagLength mirrors
 * WriteTag, AttributesLength mirrors PlainWriteAttributes, and MeasureVisitor mirrors
 * WriteVisitor. Whole elements go through rzxml::WalkTree, which handles the start tag and body
 * text on Enter and the end tag on Leave. The markup writers move a shared position through
 * AppendUnits and add no terminator; the outline ends with one.
 */
#include "plain_writer.h"

#include "markup/escape_units.h"
#include "markup/number_units.h"
#include "markup/text_scan.h"
#include "model/tree_walk.h"
#include "model/wide_units.h"

namespace rzxml_test {

namespace {

constexpr int64_t kLimit = rzxml::kMaxOutputPosition;

// A null text or a negative length counts as zero, so measuring and writing agree on members that
// contradict each other.
int32_t Units(const WideChar* text, int32_t length) { return text == nullptr || length < 0 ? 0 : length; }

// The comparison is made in 64 bits before the cast, so an overlong sum becomes the limit instead
// of wrapping.
int32_t Saturate(int64_t length) { return length > kLimit ? static_cast<int32_t>(kLimit) : static_cast<int32_t>(length); }

int64_t EscapedLength(const WideChar* text, int32_t length) {
    int64_t total = 0;
    for (int32_t i = 0; i < Units(text, length); ++i) {
        // One is the count for a unit that stands for itself. For 1<2 the sum is 1 + 4 + 1 = 6,
        // since "<" becomes "&lt;".
        int32_t units = 1;
        rzxml::ReferenceFor(text[i], &units);
        total += units;
    }
    return total;
}

// Each piece of a reference or unit goes through the clamped copy.
void WriteEscaped(const WideChar* text, int32_t length, WideChar* output, int32_t* position) {
    for (int32_t i = 0; i < Units(text, length); ++i) {
        int32_t units = 1;
        const WideChar* reference = rzxml::ReferenceFor(text[i], &units);
        // A null reference means the unit needs no escaping and is copied from the source.
        rzxml::AppendUnits(output, position, reference == nullptr ? text + i : reference, units);
    }
}

int64_t AttributesLength(const RZXMLAttribute* first) {
    int64_t total = 0;
    for (const RZXMLAttribute* a = first; a != nullptr; a = a->next) {
        // The 4 counts the space, the "=" and the two quotes. An attribute q with the value it's
        // takes 1 + 4 + 9 = 14.
        total += Units(a->name, a->nameLength) + 4 + EscapedLength(a->value, a->valueLength);
    }
    return total;
}

int64_t TagLength(const RZXMLTag& tag) {
    // The 3 counts "<" and "/>", the 2 counts "<" and ">".
    return Units(tag.name, tag.nameLength) + (tag.emptyElement == 1 ? 3 : 2) + AttributesLength(tag.firstAttribute);
}

void WriteTag(const RZXMLTag& tag, WideChar* output, int32_t* position) {
    rzxml::AppendUnits(output, position, u"<", 1);
    rzxml::AppendUnits(output, position, tag.name, Units(tag.name, tag.nameLength));
    PlainWriteAttributes(tag.firstAttribute, output, position);
    rzxml::AppendUnits(output, position, tag.emptyElement == 1 ? u"/>" : u">", tag.emptyElement == 1 ? 2 : 1);
}

// Only exactly 0 gives an end tag: 1 closes the tag itself, and other values leave it open.
bool HasEndTag(const RZXMLElement* element) { return element->tag != nullptr && element->tag->emptyElement == 0; }

struct MeasureVisitor {
    int64_t total = 0;
    rzxml::WalkStep Enter(const RZXMLElement* element, int32_t) {
        // An element without a tag still adds its body text and its children.
        if (element->tag != nullptr) total += TagLength(*element->tag);
        total += EscapedLength(element->bodyText, element->bodyTextLength);
        return rzxml::WalkStep::Descend;
    }
    void Leave(const RZXMLElement* element, int32_t) {
        if (HasEndTag(element)) total += Units(element->tag->name, element->tag->nameLength) + 3;
    }
};

struct WriteVisitor {
    WideChar* output;
    int32_t* position;
    rzxml::WalkStep Enter(const RZXMLElement* element, int32_t) {
        if (element->tag != nullptr) WriteTag(*element->tag, output, position);
        WriteEscaped(element->bodyText, element->bodyTextLength, output, position);
        return rzxml::WalkStep::Descend;
    }
    void Leave(const RZXMLElement* element, int32_t) {
        if (!HasEndTag(element)) return;
        rzxml::AppendUnits(output, position, u"</", 2);
        rzxml::AppendUnits(output, position, element->tag->name, Units(element->tag->name, element->tag->nameLength));
        rzxml::AppendUnits(output, position, u">", 1);
    }
};

struct OutlineVisitor {
    uint64_t baseDepth;
    WideChar* out;
    rzxml::WalkStep Enter(const RZXMLElement* element, int32_t depth) {
        const RZXMLTag* tag = element->tag;
        if (tag == nullptr) return rzxml::WalkStep::SkipChildren;
        // FormatDecimal returns the count of units it wrote, which moves out to where the name
        // starts.
        out += rzxml::FormatDecimal(baseDepth + static_cast<uint64_t>(depth), out);
        for (int32_t i = 0; i < Units(tag->name, tag->nameLength); ++i) *out++ = tag->name[i];
        *out++ = u'\n';
        return rzxml::WalkStep::Descend;
    }
    void Leave(const RZXMLElement*, int32_t) {}
};

}  // namespace

int32_t PlainElementLength(const RZXMLElement* element) {
    MeasureVisitor visitor;
    rzxml::WalkTree(element, visitor);
    return Saturate(visitor.total);
}

int32_t PlainTagLength(const RZXMLTag* tag) { return Saturate(TagLength(*tag)); }

int32_t PlainAttributesLength(const RZXMLAttribute* first) { return Saturate(AttributesLength(first)); }

void PlainWriteElement(const RZXMLElement* element, WideChar* output, int32_t* position) {
    WriteVisitor visitor{output, position};
    rzxml::WalkTree(element, visitor);
}

void PlainWriteTag(const RZXMLTag* tag, WideChar* output, int32_t* position) { WriteTag(*tag, output, position); }

void PlainWriteAttributes(const RZXMLAttribute* first, WideChar* output, int32_t* position) {
    for (const RZXMLAttribute* a = first; a != nullptr; a = a->next) {
        rzxml::AppendUnits(output, position, u" ", 1);
        rzxml::AppendUnits(output, position, a->name, Units(a->name, a->nameLength));
        rzxml::AppendUnits(output, position, u"='", 2);
        WriteEscaped(a->value, a->valueLength, output, position);
        rzxml::AppendUnits(output, position, u"'", 1);
    }
}

void PlainAppendOutline(const RZXMLElement* element, WideChar* output) {
    // Without a tag nothing is appended, and the output keeps its old terminator.
    if (element->tag == nullptr) return;
    // An element without a parent has depth 1 and each ancestor adds one, so an outline begun
    // inside a tree still shows absolute depths.
    uint64_t depth = 1;
    for (const RZXMLElement* up = element->parent; up != nullptr; up = up->parent) ++depth;
    // Writing starts on the existing terminator, so the old text runs straight into the new lines.
    OutlineVisitor visitor{depth, output + rzxml::CountUnits(output)};
    rzxml::WalkTree(element, visitor);
    *visitor.out = 0;
}

}  // namespace rzxml_test
