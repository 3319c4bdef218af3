// Gathering of a body-text run or an attribute value: text with entity
// references decoded, appended to a string the model owns.
#ifndef RZXML_MARKUP_DECODED_RUN_H
#define RZXML_MARKUP_DECODED_RUN_H

#include <stdint.h>

#include "rzxml.h"

namespace rzxml {

// Where a run read from start ends, found without writing anything.
struct RunExtent {
    int32_t stop;         // on the stop unit, or at or past the end
    int32_t lastFlush;    // just after the last "&" handled; start when none
    int32_t units;        // decoded units from start to stop
    int32_t flushedUnits; // decoded units from start to lastFlush
    bool closed;          // stopped on the stop unit before the end
    bool onlyWhiteSpace;  // no "&" and no unit but white space
};

// Reads from start up to the first stopUnit or the end. Each "&" goes
// through DecodeEntity, and reading goes on after the ";" of a decoded
// reference (which may lie past a stop unit or past the end) or right
// after an "&" that was none.
RunExtent ScanRun(const WideChar* text, int32_t start, int32_t end, WideChar stopUnit);

// Appends the units units that text[start, limit) decodes to (limit and
// units as ScanRun found them) to the string in *slot, terminates it and,
// when trim is set, trims white space from the end of the whole string.
// The string is resized once to its final size (twice when trimming
// shortens it), which gives the same text as appending piece by piece at
// every reference. A missing string becomes present, empty if nothing is
// left. False, with the string as it was, when memory runs out.
bool AppendDecoded(WideChar** slot, int32_t* length, const WideChar* text, int32_t start,
                   int32_t limit, int32_t units, bool trim);

}  // namespace rzxml

#endif
