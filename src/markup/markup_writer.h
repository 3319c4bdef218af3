// Measuring and writing the markup of attributes and start tags, shared
// by the three classes' writing operations. Measures are exact 64-bit
// counts; the public operations saturate them to 32 bits. Everything is
// forced inline: a tree's write calls these once per object, and a call
// would take the cursor's position out of its register each time.
#ifndef RZXML_MARKUP_MARKUP_WRITER_H
#define RZXML_MARKUP_MARKUP_WRITER_H

#include <stdint.h>

#include "escape_units.h"
#include "rzxml.h"
#include "rzxml/syntax.hpp"
#include "text_output.h"

namespace rzxml {

// The markup's sizes as the measures add them (rzxml/syntax.hpp).
constexpr int64_t kStartTagMarkup = syntax::kStartTagMarkup;
constexpr int64_t kEmptyStartTagMarkup = syntax::kEmptyStartTagMarkup;
constexpr int64_t kEndTagMarkup = syntax::kEndTagMarkup;
constexpr int64_t kAttributeMarkup = syntax::kAttributeMarkup;
constexpr int64_t kLongestEscape = syntax::kLongestEscape;

// The units of a string member: 0 when it is missing or its length is
// negative, so measuring and writing agree on such members.
inline int32_t StoredUnits(const WideChar* text, int32_t length) { return text == nullptr || length < 0 ? 0 : length; }

// Measures saturate here, the furthest a write can reach.
inline int32_t SaturateLength(int64_t length) {
    return length > kMaxOutputPosition ? kMaxOutputPosition : static_cast<int32_t>(length);
}

// Escaped units of a string member.
[[gnu::always_inline]] inline int64_t EscapedUnits(const WideChar* text, int32_t length) {
    return EscapedLength(text, StoredUnits(text, length));
}

// The slow paths of MarkupCursor, taking the position by value: the
// cursor's own position never has its address taken, so it can stay in a
// register for the whole walk.
inline int32_t ClampedAppend(WideChar* output, int32_t position, const WideChar* source, int32_t count) {
    AppendUnits(output, &position, source, count);
    return position;
}
inline int32_t ClampedEscape(WideChar* output, int32_t position, const WideChar* source, int32_t count) {
    EscapeText(source, count, output, &position);
    return position;
}

// A write in progress: the caller's buffer and the position, kept here
// and stored back once at the end. Every piece goes straight into the
// buffer while the position is far from kMaxOutputPosition; a piece that
// could reach it takes AppendUnits or EscapeText, which stop there.
struct MarkupCursor {
    WideChar* output;
    int32_t position;

    int64_t Room() const { return static_cast<int64_t>(kMaxOutputPosition) - position; }

    // Room for units more: then a piece of several parts is written at At()
    // without a check for each, and MoveTo takes the position past it.
    bool Fits(int64_t units) const { return units <= Room(); }
    WideChar* At() const { return output + position; }
    // From At(), not output: end - output spans up to 2^31 units, which a
    // 32-bit ptrdiff_t cannot hold.
    void MoveTo(const WideChar* end) { position += static_cast<int32_t>(end - At()); }

    [[gnu::always_inline]] void PutUnit(WideChar unit) {
        if (position < kMaxOutputPosition) output[position++] = unit;
    }
    [[gnu::always_inline]] void Put(const WideChar* source, int32_t count) {
        if (count <= Room()) {
            PutUnits(output + position, source, count);
            position += count;
        } else {
            position = ClampedAppend(output, position, source, count);
        }
    }
    [[gnu::always_inline]] void PutString(const WideChar* text, int32_t length) {
        Put(text, StoredUnits(text, length));
    }
    [[gnu::always_inline]] void PutEscapedString(const WideChar* text, int32_t length) {
        const int32_t count = StoredUnits(text, length);
        if (count == 0) return;
        // No reference is longer than six units.
        if (static_cast<int64_t>(count) * kLongestEscape <= Room()) {
            WideChar* const start = output + position;
            position += static_cast<int32_t>(PutEscaped(start, text, count) - start);
        } else {
            position = ClampedEscape(output, position, text, count);
        }
    }
};

// " name='value'" for first and every attribute after it.
[[gnu::always_inline]] inline int64_t MeasureAttributes(const RZXMLAttribute* first) {
    int64_t total = 0;
    for (const RZXMLAttribute* a = first; a != nullptr; a = a->next) {
        total += static_cast<int64_t>(StoredUnits(a->name, a->nameLength)) + kAttributeMarkup +
                 EscapedUnits(a->value, a->valueLength);
    }
    return total;
}

[[gnu::always_inline]] inline void WriteAttributes(const RZXMLAttribute* first, MarkupCursor& cursor) {
    for (const RZXMLAttribute* a = first; a != nullptr; a = a->next) {
        const int32_t name = StoredUnits(a->name, a->nameLength);
        const int32_t value = StoredUnits(a->value, a->valueLength);
        // No reference is longer than six units.
        if (cursor.Fits(static_cast<int64_t>(name) + kAttributeMarkup + static_cast<int64_t>(value) * kLongestEscape)) {
            WideChar* out = cursor.At();
            *out++ = u' ';
            out = PutUnits(out, a->name, name);
            *out++ = u'=';
            *out++ = u'\'';
            out = PutEscaped(out, a->value, value);
            *out++ = u'\'';
            cursor.MoveTo(out);
            continue;
        }
        cursor.PutUnit(u' ');
        cursor.PutString(a->name, a->nameLength);
        cursor.PutUnit(u'=');
        cursor.PutUnit(u'\'');
        cursor.PutEscapedString(a->value, a->valueLength);
        cursor.PutUnit(u'\'');
    }
}

// "<name", the attributes, then "/>" (emptyElement 1) or ">".
[[gnu::always_inline]] inline int64_t MeasureStartTag(const RZXMLTag& tag) {
    const int64_t name = StoredUnits(tag.name, tag.nameLength);
    const int64_t ending = tag.emptyElement == 1 ? kEmptyStartTagMarkup : kStartTagMarkup;
    return tag.firstAttribute == nullptr ? name + ending : name + ending + MeasureAttributes(tag.firstAttribute);
}

[[gnu::always_inline]] inline void WriteStartTag(const RZXMLTag& tag, MarkupCursor& cursor) {
    const int32_t name = StoredUnits(tag.name, tag.nameLength);
    if (cursor.Fits(static_cast<int64_t>(name) + 1)) {
        WideChar* out = cursor.At();
        *out++ = u'<';
        cursor.MoveTo(PutUnits(out, tag.name, name));
    } else {
        cursor.PutUnit(u'<');
        cursor.Put(tag.name, name);
    }
    if (tag.firstAttribute != nullptr) WriteAttributes(tag.firstAttribute, cursor);
    if (tag.emptyElement == 1) cursor.PutUnit(u'/');
    cursor.PutUnit(u'>');
}

// The end tag follows only a tag whose flag is exactly 0.
inline bool HasEndTag(const RZXMLElement& element) { return element.tag != nullptr && element.tag->emptyElement == 0; }

// "</name>": the end tag's units.
inline int64_t MeasureEndTag(const RZXMLTag& tag) {
    return static_cast<int64_t>(StoredUnits(tag.name, tag.nameLength)) + kEndTagMarkup;
}

[[gnu::always_inline]] inline void WriteEndTag(const RZXMLTag& tag, MarkupCursor& cursor) {
    const int32_t name = StoredUnits(tag.name, tag.nameLength);
    if (cursor.Fits(static_cast<int64_t>(name) + kEndTagMarkup)) {
        WideChar* out = cursor.At();
        out[0] = u'<';
        out[1] = u'/';
        out = PutUnits(out + 2, tag.name, name);
        *out++ = u'>';
        cursor.MoveTo(out);
        return;
    }
    cursor.PutUnit(u'<');
    cursor.PutUnit(u'/');
    cursor.Put(tag.name, name);
    cursor.PutUnit(u'>');
}

}  // namespace rzxml

#endif
