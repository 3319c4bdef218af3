/*
 * Decodes one reference by measuring its name up to the ";" and then looking it up, and trims the
 * end of a text buffer in place. Decoding starts from a literal "&" as its answer and replaces it,
 * moving the position, only once a reference is recognised.
 */
#include "text_scan.h"

#include "number_units.h"

namespace rzxml {

namespace {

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

}  // namespace

// The plain way, name first: gathered up to its ";", then looked up.
void DecodeEntityPlain(const WideChar* text, int32_t* position, WideChar* output) {
    const WideChar* name = text + *position + 1;
    int32_t length = 0;
    while (length <= kMaxEntityName && name[length] != u';' && name[length] != 0) ++length;
    output[0] = u'&';
    output[1] = 0;
    // The length test comes first, so the unit after an overlong name is not read.
    if (length > kMaxEntityName || name[length] != u';') return;
    for (const NamedEntity& entity : kNamedEntities) {
        if (entity.length == length && SameUnits(entity.name, name, length)) {
            output[0] = entity.unit;
            *position += length + 1;
            return;
        }
    }
    // For "&#x41;" length is 4, the two units after "#x" give 0x41, and the position moves 5, onto
    // the ";".
    if (length >= 2 && name[0] == u'#' && name[1] == u'x') {
        // Only the low 16 bits count: no surrogate pairs are made.
        output[0] = static_cast<WideChar>(ConvertBase16(name + 2, length - 2) & 0xFFFFu);
        output[1] = 0;
        *position += length + 1;
    }
}

int32_t TrimTrailingWhiteSpace(WideChar* buffer, int32_t length) {
    while (length > 0 && IsWhiteSpace(buffer[length - 1])) --length;
    // A negative length counts as 0, which keeps the terminator inside the buffer; buffer needs
    // room for length + 1 units.
    if (length < 0) length = 0;
    buffer[length] = 0;
    return length;
}

}  // namespace rzxml
