// Reading a start tag: its name, its attributes and whether it closes
// itself.
#include "markup_reader.h"
#include "model/construct.h"
#include "model/storage.h"
#include "rzxml.h"
#include "decoded_run.h"
#include "text_scan.h"
#include "unit_search.h"

namespace {

#if !defined(RZXML_REFERENCE_PATHS)
bool IsQuote(WideChar unit) { return unit == u'\'' || unit == u'"'; }

// The attribute that begins at text[*p], made at once when it is the verbatim
// kind that most are: its name and its quoted value end before end, the
// value holds no reference and ends on a unit that trimming keeps, and the
// attribute and its two strings fit in what is left of the builder's page.
// Then the three blocks are carved in one piece, as Take would carve them
// one after the other, and hold what ReadAttributeReference would read into them;
// *p is left on the closing quote. Otherwise null, with nothing taken and
// *p as it was, and ReadAttributeReference reads the attribute from the start.
RZXMLAttribute* ReadVerbatimAttribute(const WideChar* text, int32_t* p, int32_t end, rzxml::PageBuilder& builder) {
    const int32_t nameStart = *p;
    int32_t q = nameStart;
    if (!rzxml::ScanName(text, &q, end)) return nullptr;
    const int32_t nameEnd = q;
    while (q < end && !IsQuote(text[q])) ++q;
    if (q >= end) return nullptr;
    const int32_t valueStart = q + 1;
    const int32_t stop = rzxml::FindEitherUnit(text, valueStart, end, text[q], u'&');
    if (stop >= end || text[stop] == u'&') return nullptr;
    if (stop > valueStart && !rzxml::IsKeptAtEnd(text[stop - 1])) return nullptr;
    const size_t nameUnits = static_cast<size_t>(nameEnd - nameStart);
    const size_t valueUnits = static_cast<size_t>(stop - valueStart);
    const size_t nameBytes = rzxml::StringBlockBytes(nameUnits);
    const size_t bytes = sizeof(RZXMLAttribute) + nameBytes + rzxml::StringBlockBytes(valueUnits);
    uint32_t offset = 0;
    char* block = static_cast<char*>(builder.TakeTogether(bytes, alignof(RZXMLAttribute), 3, &offset));
    if (block == nullptr) return nullptr;
    RZXMLAttribute* attribute = rzxml::detail::Construct::Place<RZXMLAttribute>(block, offset);
    const uint32_t nameOffset = offset + static_cast<uint32_t>(sizeof(RZXMLAttribute));
    WideChar* name = rzxml::PlaceString(block + sizeof(RZXMLAttribute), nameOffset);
    rzxml::FillUnits(name, text + nameStart, nameUnits);
    WideChar* value =
        rzxml::PlaceString(block + sizeof(RZXMLAttribute) + nameBytes, nameOffset + static_cast<uint32_t>(nameBytes));
    rzxml::FillUnits(value, text + valueStart, valueUnits);
    attribute->name = name;
    attribute->nameLength = static_cast<int32_t>(nameUnits);
    attribute->value = value;
    attribute->valueLength = static_cast<int32_t>(valueUnits);
    *p = stop;
    return attribute;
}
#endif

}  // namespace

bool RZXMLTag::Parse(const WideChar* text, int32_t* position, int32_t end) {
    return rzxml::ReadStartTagReference(*this, text, position, end, nullptr);
}

namespace {

// What follows a start tag's name, from p on: its attributes, appended to
// the chain, and whether it closes itself.
bool ReadAttributes(RZXMLTag& tag, const WideChar* text, int32_t p, int32_t* position, int32_t end,
                    rzxml::PageBuilder* builder) {
    rzxml::SkipWhiteSpace(text, &p, end);
    // The chain's last attribute, found once so that a long list of
    // attributes is appended in linear time.
    RZXMLAttribute* last = tag.firstAttribute;
    while (last != nullptr && last->next != nullptr) last = last->next;
    for (;;) {
        *position = p;
        if (p >= end) return false;
        const WideChar unit = text[p];
        if (rzxml::syntax::BeginsAttribute(unit)) {
#if defined(RZXML_REFERENCE_PATHS)
            RZXMLAttribute* attribute = nullptr;  // the reference build reads each one the general way
#else
            RZXMLAttribute* attribute = builder != nullptr ? ReadVerbatimAttribute(text, &p, end, *builder) : nullptr;
#endif
            if (attribute == nullptr) {
                attribute = rzxml::detail::Construct::NewAttribute(builder);
                if (attribute == nullptr) return false;
                bool parsed = rzxml::ReadAttributeReference(*attribute, text, &p, end, builder);
                *position = p;
                if (!parsed) {
                    rzxml::detail::Construct::Destroy(attribute);
                    return false;
                }
            }
            *position = p;
            if (last == nullptr) {
                tag.firstAttribute = attribute;
            } else {
                last->next = attribute;
            }
            last = attribute;
        } else if (unit == u'/' && p + 1 < end && text[p + 1] == u'>') {
            tag.emptyElement = 1;
            *position = p + 1;
            return true;
        } else if (unit == u'>') {
            return true;
        }
        ++p;
        if (p >= end) {
            *position = p;
            return false;
        }
        rzxml::SkipWhiteSpace(text, &p, end);
    }
}

}  // namespace

bool rzxml::ReadStartTagReference(RZXMLTag& tag, const WideChar* text, int32_t* position, int32_t end,
                                  PageBuilder* builder) {
    if (text == nullptr || position == nullptr) return false;
    if (*position < 0 || *position == INT32_MAX || end > rzxml::kMaxReadLength) return false;
    int32_t p = *position + 1;  // past the "<", which is not looked at
    rzxml::SkipWhiteSpace(text, &p, end);
    const int32_t nameStart = p;
    // A name cut off by the end is not taken.
    bool delimited = rzxml::ScanName(text, &p, end);
    *position = p;
    if (!delimited) return false;
    if (!rzxml::AssignUnits(&tag.name, &tag.nameLength, text + nameStart, p - nameStart, builder)) {
        return false;
    }
    return ReadAttributes(tag, text, p, position, end, builder);
}

#if !defined(RZXML_REFERENCE_PATHS)
bool rzxml::ReadNewStartTag(RZXMLTag** slot, const WideChar* text, int32_t* position, int32_t end,
                            PageBuilder& builder) {
    int32_t p = *position + 1;
    rzxml::SkipWhiteSpace(text, &p, end);
    const int32_t nameStart = p;
    if (rzxml::ScanName(text, &p, end)) {
        // The tag and its name carved in one piece, as NewTag and
        // ReadStartTagReference would carve them one after the other.
        const size_t nameUnits = static_cast<size_t>(p - nameStart);
        uint32_t offset = 0;
        char* block = static_cast<char*>(
            builder.TakeTogether(sizeof(RZXMLTag) + rzxml::StringBlockBytes(nameUnits), alignof(RZXMLTag), 2, &offset));
        if (block != nullptr) {
            RZXMLTag* tag = rzxml::detail::Construct::Place<RZXMLTag>(block, offset);
            WideChar* name = rzxml::PlaceString(block + sizeof(RZXMLTag), offset + sizeof(RZXMLTag));
            rzxml::FillUnits(name, text + nameStart, nameUnits);
            tag->name = name;
            tag->nameLength = static_cast<int32_t>(nameUnits);
            *slot = tag;
            // A tag without attributes ends right after its name.
            if (text[p] == u'>') {
                *position = p;
                return true;
            }
            return ReadAttributes(*tag, text, p, position, end, &builder);
        }
    }
    *slot = rzxml::detail::Construct::NewTag(&builder);
    return *slot != nullptr && ReadStartTagReference(**slot, text, position, end, &builder);
}
#endif
