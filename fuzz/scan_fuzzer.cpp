// The markup reader's unit search, eight units at a time where SSE2 is
// there, against the reference it stands for, and its decoding of
// references against the reference decoding. The input is read as UTF-16
// units: the first two are the units searched for, the rest the text,
// searched from every start up to the first 24 and to several ends, and
// decoded at every "&" among its first 64 units. Any difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "markup/text_scan.h"
#include "support/decode_reference.h"
#include "markup/unit_search.h"

namespace {

void Check(const WideChar* text, int32_t from, int32_t end, WideChar first, WideChar second) {
    const int32_t fast = rzxml::FindEitherUnit(text, from, end, first, second);
    const int32_t reference = rzxml::FindEitherUnitReference(text, from, end, first, second);
    if (fast == reference) return;
    std::fprintf(stderr, "scan fuzzer: from %d to %d the fast search stops at %d, the reference at %d\n",
                 static_cast<int>(from), static_cast<int>(end), static_cast<int>(fast), static_cast<int>(reference));
    std::abort();
}

void CheckDecoding(const WideChar* text, int32_t at) {
    int32_t fast = at, reference = at;
    WideChar fastUnits[rzxml::kDecodedRoom] = {u'?', u'?'};
    WideChar referenceUnits[rzxml::kDecodedRoom] = {u'?', u'?'};
    rzxml::DecodeEntity(text, &fast, fastUnits);
    rzxml_test::DecodeEntityReference(text, &reference, referenceUnits);
    if (fast == reference && fastUnits[0] == referenceUnits[0] && fastUnits[1] == referenceUnits[1]) return;
    std::fprintf(stderr, "scan fuzzer: the entity at %d decodes to %04x at %d, by the reference to %04x at %d\n",
                 static_cast<int>(at), static_cast<unsigned>(fastUnits[0]), static_cast<int>(fast),
                 static_cast<unsigned>(referenceUnits[0]), static_cast<int>(reference));
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t units = size / 2;
    if (units < 2 || units > 4096) return 0;
    std::vector<WideChar> all(units);
    std::memcpy(all.data(), data, units * 2);
    const WideChar first = all[0];
    const WideChar second = all[1];
    // The text in a block of its own, so that AddressSanitizer sees any read past its end.
    const int32_t length = static_cast<int32_t>(units - 2);
    std::vector<WideChar> text(all.begin() + 2, all.end());
    const WideChar* start = text.data();
    // Decoding reads up to the text's terminator, which this copy has.
    std::vector<WideChar> terminated(text);
    terminated.push_back(0);
    for (int32_t at = 0; at < length && at < 64; ++at) {
        if (terminated[static_cast<size_t>(at)] == u'&') CheckDecoding(terminated.data(), at);
    }
    for (int32_t from = 0; from <= length && from < 24; ++from) {
        for (int32_t end : {length, length - 1, length - 7, from + 8, from + 1}) {
            if (end < from || end > length) continue;
            Check(start, from, end, first, second);
        }
    }
    return 0;
}
