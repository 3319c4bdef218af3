#include "decoded_run.h"

#include <string.h>

#include "model/storage.h"
#include "text_scan.h"
#include "unit_search.h"

namespace rzxml {

// The plain stretches between references are found eight units at a time;
// what trimming keeps of each is found by looking back from its end, so no
// unit is looked at more than twice.
RunExtent ScanRun(const WideChar* text, int32_t start, int32_t end, WideChar stopUnit) {
    RunExtent run{start, false, 0, 0, start, 0};
    WideChar decoded[kDecodedRoom];
    int32_t q = start;
    while (q < end) {
        const int32_t stretchEnd = FindEitherUnit(text, q, end, stopUnit, u'&');
        if (stretchEnd > q) {
            int32_t last = stretchEnd - 1;
            while (last >= q && !IsKeptAtEnd(text[last])) --last;
            if (last >= q) run.keptUnits = run.units + (last - q + 1);
            run.units += stretchEnd - q;
            q = stretchEnd;
        }
        if (q >= end) break;
        if (text[q] == stopUnit) {
            run.closed = true;
            break;
        }
        DecodeEntity(text, &q, decoded);
        const WideChar unit = decoded[0];
        if (unit != 0) ++run.units;
        run.afterLastReference = q + 1;
        run.unitsToLastReference = run.units;
        if (IsKeptAtEnd(unit)) run.keptUnits = run.units;
        ++q;
    }
    run.stop = q;
    return run;
}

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
        memcpy(out, text + q, static_cast<size_t>(span) * sizeof(WideChar));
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
