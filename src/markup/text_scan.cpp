#include "text_scan.h"

#include "number_units.h"

namespace rzxml {

namespace {

// Longest name between "&" and ";" that can still be a reference.
constexpr int32_t kMaxEntityName = 9;

struct NamedEntity {
    const WideChar* name;
    int32_t length;
    WideChar unit;
};

constexpr NamedEntity kNamedEntities[] = {
    {u"amp", 3, u'&'}, {u"apos", 4, u'\''}, {u"lt", 2, u'<'}, {u"gt", 2, u'>'}, {u"quot", 4, u'"'},
};

bool SameUnits(const WideChar* a, const WideChar* b, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// The value of a hexadecimal digit, or -1.
int HexDigitValue(WideChar unit) {
    if (unit >= u'0' && unit <= u'9') return unit - u'0';
    const WideChar lower = static_cast<WideChar>(unit | 0x20);
    if (lower >= u'a' && lower <= u'f') return lower - u'a' + 10;
    return -1;
}

}  // namespace

// The plain way, name first: gathered up to its ";", then looked up.
void DecodeEntityPlain(const WideChar* text, int32_t* position, WideChar* output) {
    const WideChar* name = text + *position + 1;
    int32_t length = 0;
    while (length <= kMaxEntityName && name[length] != u';' && name[length] != 0) ++length;
    output[0] = u'&';
    output[1] = 0;
    if (length > kMaxEntityName || name[length] != u';') return;
    for (const NamedEntity& entity : kNamedEntities) {
        if (entity.length == length && SameUnits(entity.name, name, length)) {
            output[0] = entity.unit;
            *position += length + 1;
            return;
        }
    }
    if (length >= 2 && name[0] == u'#' && name[1] == u'x') {
        // Only the low 16 bits count: no surrogate pairs are made.
        output[0] = static_cast<WideChar>(ConvertBase16(name + 2, length - 2) & 0xFFFFu);
        output[1] = 0;
        *position += length + 1;
    }
}

// A named reference is told by its first units, which are compared only
// as far as they match, so nothing past a terminator is read; only a
// character reference is measured up to its ";".
void DecodeEntity(const WideChar* text, int32_t* position, WideChar* output) {
    const WideChar* name = text + *position + 1;
    output[1] = 0;
    int32_t length = 0;
    WideChar unit = u'&';
    switch (name[0]) {
        case u'a':
            if (name[1] == u'm' && name[2] == u'p' && name[3] == u';') {
                length = 3;
            } else if (name[1] == u'p' && name[2] == u'o' && name[3] == u's' && name[4] == u';') {
                length = 4;
                unit = u'\'';
            }
            break;
        case u'l':
        case u'g':
            if (name[1] == u't' && name[2] == u';') {
                length = 2;
                unit = name[0] == u'l' ? u'<' : u'>';
            }
            break;
        case u'q':
            if (name[1] == u'u' && name[2] == u'o' && name[3] == u't' && name[4] == u';') {
                length = 4;
                unit = u'"';
            }
            break;
        case u'#':
            if (name[1] == u'x') {
                // Digits alone up to the ";", as nearly every reference is
                // written, are their number; anything else goes through the
                // conversion's rules.
                uint32_t number = 0;
                int32_t digits = 2;
                for (int digit; digits <= kMaxEntityName && (digit = HexDigitValue(name[digits])) >= 0; ++digits) {
                    number = number * 16 + static_cast<uint32_t>(digit);
                }
                if (digits <= kMaxEntityName && name[digits] == u';') {
                    length = digits;
                    unit = static_cast<WideChar>(number & 0xFFFFu);
                    break;
                }
                while (length <= kMaxEntityName && name[length] != u';' && name[length] != 0) ++length;
                if (length > kMaxEntityName || name[length] != u';') {
                    length = 0;
                } else {
                    // Only the low 16 bits count: no surrogate pairs are made.
                    unit = static_cast<WideChar>(ConvertBase16(name + 2, length - 2) & 0xFFFFu);
                }
            }
            break;
        default: break;
    }
    output[0] = unit;
    *position += length == 0 ? 0 : length + 1;
}

int32_t TrimTrailingWhiteSpace(WideChar* buffer, int32_t length) {
    while (length > 0 && IsWhiteSpace(buffer[length - 1])) --length;
    if (length < 0) length = 0;
    buffer[length] = 0;
    return length;
}

}  // namespace rzxml
