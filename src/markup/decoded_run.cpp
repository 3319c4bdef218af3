#include "decoded_run.h"

#include <string.h>

#include "model/storage.h"
#include "text_scan.h"
#include "unit_search.h"

namespace rzxml {

bool AppendDecoded(WideChar** slot, int32_t* length, const WideChar* text, int32_t start, int32_t limit, int32_t units,
                   TrailingSpace trailing, RunReading reading, PageBuilder* builder) {
    if (*slot == nullptr && reading == RunReading::MayCopy) {
        // The kept units end on one that trimming keeps: nothing to trim.
        WideChar* copy = CopyUnits(text + start, units, builder);
        if (copy == nullptr) return false;
        *slot = copy;
        *length = units;
        return true;
    }
    const int32_t old = (*slot == nullptr || *length < 0) ? 0 : *length;
    const int64_t most = static_cast<int64_t>(old) + units;
    if (most > static_cast<int64_t>(kMaxUnits)) return false;
    const int32_t room = static_cast<int32_t>(most);
    WideChar* block = *slot == nullptr ? NewStringUnits(builder, room) : GrowString(*slot, old, room);
    if (block == nullptr) return false;
    *slot = block;  // same contents so far; the length member still fits it

    WideChar* out = block + old;
    WideChar* const last = out + units;
    WideChar decoded[kDecodedRoom];
    int32_t q = start;
    while (out < last && q < limit) {
        if (text[q] == u'&') {
            DecodeEntity(text, &q, decoded);
            if (decoded[0] != 0) *out++ = decoded[0];
            ++q;
            continue;
        }
        const int32_t spanRoom = static_cast<int32_t>(last - out);
        const int32_t spanEnd = limit - q < spanRoom ? limit : q + spanRoom;
        const int32_t span = FindEitherUnit(text, q, spanEnd, u'&', u'&') - q;
        // The terminator this leaves at out[span] lies within the string's
        // room and is written over or written again at the end.
        FillUnits(out, text + q, static_cast<size_t>(span));
        out += span;
        q += span;
    }
    int32_t n = static_cast<int32_t>(out - block);
    block[n] = 0;
    if (trailing == TrailingSpace::Trim) n = TrimTrailingWhiteSpace(block, n);
    if (n < room) block = ShrinkString(block, room, n, builder);
    *slot = block;
    *length = n;
    return true;
}

}  // namespace rzxml
