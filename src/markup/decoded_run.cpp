#include "decoded_run.h"

#include "model/storage.h"
#include "text_scan.h"

namespace rzxml {

RunExtent ScanRun(const WideChar* text, int32_t start, int32_t end, WideChar stopUnit) {
    RunExtent run{start, start, 0, 0, false, true};
    WideChar scratch[kDecodedRoom];
    int32_t q = start;
    while (q < end) {
        WideChar unit = text[q];
        if (unit == stopUnit) {
            run.closed = true;
            break;
        }
        if (unit == u'&') {
            DecodeEntity(text, &q, scratch);
            if (scratch[0] != 0) ++run.units;
            run.lastFlush = q + 1;
            run.flushedUnits = run.units;
            run.onlyWhiteSpace = false;
        } else {
            ++run.units;
            if (!IsWhiteSpace(unit)) run.onlyWhiteSpace = false;
        }
        ++q;
    }
    run.stop = q;
    return run;
}

bool AppendDecoded(WideChar** slot, int32_t* length, const WideChar* text, int32_t start,
                   int32_t limit, int32_t units, bool trim) {
    int32_t old = (*slot == nullptr || *length < 0) ? 0 : *length;
    int64_t most = static_cast<int64_t>(old) + units;
    if (most > static_cast<int64_t>(kMaxUnits)) return false;
    size_t room = static_cast<size_t>(most) + 1;
    auto* block = static_cast<WideChar*>(ResizeBlock(*slot, room * sizeof(WideChar)));
    if (block == nullptr) return false;
    *slot = block;  // same contents so far; the length member still fits it

    WideChar* out = block + old;
    WideChar decoded[kDecodedRoom];
    int32_t q = start;
    WideChar* const last = out + units;
    while (q < limit && out < last) {
        if (text[q] == u'&') {
            DecodeEntity(text, &q, decoded);
            if (decoded[0] != 0) *out++ = decoded[0];
        } else {
            *out++ = text[q];
        }
        ++q;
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
