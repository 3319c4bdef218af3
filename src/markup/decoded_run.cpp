#include "decoded_run.h"

#include <string.h>

#include "model/storage.h"
#include "text_scan.h"

namespace rzxml {

RunExtent ScanRun(const WideChar* text, int32_t start, int32_t end, WideChar stopUnit) {
    RunExtent run{start, false, 0, 0, start, 0};
    WideChar decoded[kDecodedRoom];
    int32_t q = start;
    for (; q < end; ++q) {
        WideChar unit = text[q];
        if (unit == stopUnit) {
            run.closed = true;
            break;
        }
        if (unit == u'&') {
            DecodeEntity(text, &q, decoded);
            unit = decoded[0];
            if (unit != 0) ++run.units;
            run.lastFlush = q + 1;
            run.flushedUnits = run.units;
        } else {
            ++run.units;
        }
        if (unit != 0 && !IsWhiteSpace(unit)) run.keptUnits = run.units;
    }
    run.stop = q;
    return run;
}

bool AppendDecoded(WideChar** slot, int32_t* length, const WideChar* text, int32_t start,
                   int32_t limit, int32_t units, bool trim) {
    const int32_t old = (*slot == nullptr || *length < 0) ? 0 : *length;
    const int64_t most = static_cast<int64_t>(old) + units;
    if (most > static_cast<int64_t>(kMaxUnits)) return false;
    const size_t room = static_cast<size_t>(most) + 1;
    auto* block = static_cast<WideChar*>(ResizeBlock(*slot, room * sizeof(WideChar)));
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
        int32_t span = 0;
        while (span < spanRoom && q + span < limit && text[q + span] != u'&') ++span;
        memcpy(out, text + q, static_cast<size_t>(span) * sizeof(WideChar));
        out += span;
        q += span;
    }
    int32_t n = static_cast<int32_t>(out - block);
    block[n] = 0;
    if (trim) n = TrimTrailingWhiteSpace(block, n);
    if (static_cast<size_t>(n) + 1 < room) {
        void* shrunk = ResizeBlock(block, (static_cast<size_t>(n) + 1) * sizeof(WideChar));
        if (shrunk != nullptr) block = static_cast<WideChar*>(shrunk);
    }
    *slot = block;
    *length = n;
    return true;
}

}  // namespace rzxml
