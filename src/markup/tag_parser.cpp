// Reading a start tag: its name, its attributes and whether it closes
// itself.
#include "markup_reader.h"
#include "model/construct.h"
#include "model/storage.h"
#include "rzxml.h"
#include "text_scan.h"

bool RZXMLTag::Parse(const WideChar* text, int32_t* position, int32_t end) {
    return rzxml::ReadStartTag(*this, text, position, end, nullptr);
}

bool rzxml::ReadStartTag(RZXMLTag& tag, const WideChar* text, int32_t* position, int32_t end, PageBuilder* builder) {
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
            RZXMLAttribute* attribute = rzxml::detail::Construct::NewAttribute(builder);
            if (attribute == nullptr) return false;
            bool parsed = ReadAttribute(*attribute, text, &p, end, builder);
            *position = p;
            if (!parsed) {
                rzxml::detail::Construct::Destroy(attribute);
                return false;
            }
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
