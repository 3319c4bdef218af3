/*
 * Turns attribute chains and start tags into markup in two matching passes: one counts units in 64
 * bits, the other appends the same pieces at a position the caller owns. Both walk the next links
 * in order and size strings with StoredUnits, so a missing string or a negative length counts as
 * empty in both.
 */
#include "markup_writer.h"

#include "text_scan.h"

namespace rzxml {

int32_t SaturateLength(int64_t length) {
    return length > kMaxOutputPosition ? kMaxOutputPosition : static_cast<int32_t>(length);
}

int64_t MeasureAttributes(const RZXMLAttribute* first) {
    int64_t total = 0;
    for (const RZXMLAttribute* a = first; a != nullptr; a = a->next) {
        // The 4 is the space, the "=" and the two quotes: name id with value a takes 2 + 4 + 1 = 7
        // units.
        total += static_cast<int64_t>(StoredUnits(a->name, a->nameLength)) + 4;
        total += EscapeText(a->value, StoredUnits(a->value, a->valueLength), nullptr, nullptr);
    }
    return total;
}

void WriteAttributes(const RZXMLAttribute* first, WideChar* output, int32_t* position) {
    for (const RZXMLAttribute* a = first; a != nullptr; a = a->next) {
        AppendUnits(output, position, u" ", 1);
        AppendUnits(output, position, a->name, StoredUnits(a->name, a->nameLength));
        AppendUnits(output, position, u"='", 2);
        EscapeText(a->value, StoredUnits(a->value, a->valueLength), output, position);
        AppendUnits(output, position, u"'", 1);
    }
}

int64_t MeasureStartTag(const RZXMLTag& tag) {
    const int64_t name = StoredUnits(tag.name, tag.nameLength);
    return name + (tag.emptyElement == 1 ? 3 : 2) + MeasureAttributes(tag.firstAttribute);
}

void WriteStartTag(const RZXMLTag& tag, WideChar* output, int32_t* position) {
    AppendUnits(output, position, u"<", 1);
    AppendUnits(output, position, tag.name, StoredUnits(tag.name, tag.nameLength));
    WriteAttributes(tag.firstAttribute, output, position);
    // Exactly 1 closes the tag with a slash, the same test MeasureStartTag makes; any other value
    // gets the plain ending.
    if (tag.emptyElement == 1) {
        AppendUnits(output, position, u"/>", 2);
    } else {
        AppendUnits(output, position, u">", 1);
    }
}

}  // namespace rzxml
