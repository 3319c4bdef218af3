/*
 * Writes elements, tags and attributes as markup, one unit at a time. The Put templates spell the
 * markup once and hand each unit to a sink that counts it, gathers it or stores it in a caller's
 * buffer, so a length and its text cannot follow different rules. Whole elements go through
 * rzxml::WalkTree with a visitor that opens on Enter and closes on Leave; the outline takes the
 * same walk with its own visitor. Counted lengths and cursor writes are capped at kLimit, gathered
 * strings are not.
 */
#include "reference_writer.h"

#include <utility>

#include "model/length_limits.h"
#include "model/tree_walk.h"

namespace rzxml_test {

namespace {

constexpr int64_t kLimit = rzxml::kMaxOutputPosition;

// Where the pieces go: counted, gathered in a string, or written at an
// output cursor that stops at the limit.
struct Counter {
    // Wider than the int32_t results, so the count can run past kLimit before Saturate clamps it.
    int64_t total = 0;
    void Put(WideChar) { ++total; }
};

struct Gatherer {
    std::u16string text;
    void Put(WideChar unit) { text.push_back(unit); }
};

struct Cursor {
    WideChar* output;
    int32_t* position;
    void Put(WideChar unit) {
        // Units past the limit are dropped one by one while the walk goes on, so the output can
        // end inside an escape. No terminator is written.
        if (*position < kLimit) output[(*position)++] = unit;
    }
};

// The units of a string with a length member: none for a missing string
// or a negative length.
int32_t Units(const WideChar* text, int32_t length) { return text == nullptr || length < 0 ? 0 : length; }

template <class Sink>
void PutUnits(Sink& sink, const WideChar* text, int32_t count) {
    for (int32_t i = 0; i < count; ++i) sink.Put(text[i]);
}

template <class Sink>
void PutLiteral(Sink& sink, const char16_t* literal) {
    for (; *literal != 0; ++literal) sink.Put(*literal);
}

// The length member decides where the text ends, not a terminator, so a zero unit within it is
// written too.
template <class Sink>
void PutEscaped(Sink& sink, const WideChar* text, int32_t length) {
    for (int32_t i = 0; i < Units(text, length); ++i) {
        switch (text[i]) {
            case u'&': PutLiteral(sink, u"&amp;"); break;
            case u'<': PutLiteral(sink, u"&lt;"); break;
            case u'>': PutLiteral(sink, u"&gt;"); break;
            case u'"': PutLiteral(sink, u"&quot;"); break;
            case u'\'': PutLiteral(sink, u"&apos;"); break;
            default: sink.Put(text[i]);
        }
    }
}

// Names go out unescaped, values escaped. An attribute with neither still writes " =''", four
// units.
template <class Sink>
void PutAttributes(Sink& sink, const RZXMLAttribute* first) {
    for (const RZXMLAttribute* a = first; a != nullptr; a = a->next) {
        sink.Put(u' ');
        PutUnits(sink, a->name, Units(a->name, a->nameLength));
        PutLiteral(sink, u"='");
        PutEscaped(sink, a->value, a->valueLength);
        sink.Put(u'\'');
    }
}

template <class Sink>
void PutTag(Sink& sink, const RZXMLTag& tag) {
    sink.Put(u'<');
    PutUnits(sink, tag.name, Units(tag.name, tag.nameLength));
    PutAttributes(sink, tag.firstAttribute);
    PutLiteral(sink, tag.emptyElement == 1 ? u"/>" : u">");
}

// Only 0 gets an end tag, while PutTag writes "/>" only for 1. A value such as 2 or -1 therefore
// gives "<a>" with no "</a>".
bool HasEndTag(const RZXMLElement* element) { return element->tag != nullptr && element->tag->emptyElement == 0; }

// A start tag and the body text before the children, an end tag after them.
template <class Sink>
struct MarkupVisitor {
    Sink& sink;
    rzxml::WalkStep Enter(const RZXMLElement* element, int32_t) {
        if (element->tag != nullptr) PutTag(sink, *element->tag);
        // Written whatever the tag says: an element without one still gives its body, and an empty
        // one with body "x" gives "<a/>x".
        PutEscaped(sink, element->bodyText, element->bodyTextLength);
        return rzxml::WalkStep::Descend;
    }
    void Leave(const RZXMLElement* element, int32_t) {
        if (!HasEndTag(element)) return;
        PutLiteral(sink, u"</");
        PutUnits(sink, element->tag->name, Units(element->tag->name, element->tag->nameLength));
        sink.Put(u'>');
    }
};

template <class Sink>
void PutElement(Sink& sink, const RZXMLElement* element) {
    MarkupVisitor<Sink> visitor{sink};
    rzxml::WalkTree(element, visitor);
}

// A line of depth and tag name per element; one without a tag hides its
// whole subtree.
struct OutlineVisitor {
    uint64_t baseDepth;
    std::u16string& out;
    rzxml::WalkStep Enter(const RZXMLElement* element, int32_t depth) {
        const RZXMLTag* tag = element->tag;
        if (tag == nullptr) return rzxml::WalkStep::SkipChildren;
        for (char digit : std::to_string(baseDepth + static_cast<uint64_t>(depth)))
            out.push_back(static_cast<char16_t>(digit));
        out.append(tag->name, static_cast<size_t>(Units(tag->name, tag->nameLength)));
        out.push_back(u'\n');
        return rzxml::WalkStep::Descend;
    }
    void Leave(const RZXMLElement*, int32_t) {}
};

// Clamps before narrowing, since a larger total would not fit the cast.
int32_t Saturate(int64_t length) {
    return length > kLimit ? static_cast<int32_t>(kLimit) : static_cast<int32_t>(length);
}

}  // namespace

std::u16string ToStringReference(const RZXMLElement* element) {
    Gatherer gatherer;
    PutElement(gatherer, element);
    // A member of a local is not moved implicitly on return; without std::move the text would be
    // copied.
    return std::move(gatherer.text);
}

std::u16string OutlineReference(const RZXMLElement* element) {
    std::u16string out;
    if (element == nullptr) return out;
    // Depth counts parent links from 1, so an element with two ancestors starts at 3.
    uint64_t depth = 1;
    for (const RZXMLElement* up = element->parent; up != nullptr; up = up->parent) ++depth;
    OutlineVisitor visitor{depth, out};
    rzxml::WalkTree(element, visitor);
    return out;
}

int32_t ElementLengthReference(const RZXMLElement* element) {
    Counter counter;
    PutElement(counter, element);
    return Saturate(counter.total);
}

int32_t TagLengthReference(const RZXMLTag* tag) {
    Counter counter;
    PutTag(counter, *tag);
    return Saturate(counter.total);
}

int32_t AttributesLengthReference(const RZXMLAttribute* first) {
    Counter counter;
    PutAttributes(counter, first);
    return Saturate(counter.total);
}

void WriteElementReference(const RZXMLElement* element, WideChar* output, int32_t* position) {
    Cursor cursor{output, position};
    PutElement(cursor, element);
}

void WriteTagReference(const RZXMLTag* tag, WideChar* output, int32_t* position) {
    Cursor cursor{output, position};
    PutTag(cursor, *tag);
}

void WriteAttributesReference(const RZXMLAttribute* first, WideChar* output, int32_t* position) {
    Cursor cursor{output, position};
    PutAttributes(cursor, first);
}

// The output must already hold a terminated string, whose terminator is overwritten. Nothing
// limits the length here, so the caller provides room for the whole outline and a new terminator.
void AppendOutlineReference(const RZXMLElement* element, WideChar* output) {
    while (*output != 0) ++output;
    for (char16_t unit : OutlineReference(element)) *output++ = unit;
    *output = 0;
}

}  // namespace rzxml_test
