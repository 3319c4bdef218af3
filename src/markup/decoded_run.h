// Gathering of a body-text run or an attribute value: text with entity
// references decoded, appended to a string the model owns.
#ifndef RZXML_MARKUP_DECODED_RUN_H
#define RZXML_MARKUP_DECODED_RUN_H

#include <stdint.h>

#include "model/page_store.h"
#include "rzxml.h"
#include "rzxml/syntax.hpp"
#include "text_scan.h"
#include "unit_search.h"

namespace rzxml {

// A unit that trimming keeps at the end of a run: neither white space nor
// a 0.
inline bool IsKeptAtEnd(WideChar unit) {
    return !syntax::InUnitSet(syntax::kWhiteSpaceBits | syntax::UnitBit(0), unit);
}

// Where a run read from start ends and what it decodes to, found without
// writing anything.
struct RunExtent {
    int32_t stop;                  // on the stop unit, or at or past the end
    bool closed;                   // stopped on the stop unit before the end
    int32_t units;                 // decoded units from start to stop
    int32_t keptUnits;             // of those, the units up to the last that is not white space
    int32_t afterLastReference;    // just after the last "&" handled; start when none
    int32_t unitsToLastReference;  // decoded units from start to afterLastReference
};

// Reads from start up to the first stopUnit or the end. Each "&" goes
// through DecodeEntity, and reading goes on after the ";" of a decoded
// reference (which may lie past a stop unit or past the end) or right
// after an "&" that was none.
//
// The stretches between references are found eight units at a time;
// what trimming keeps of each is found by looking back from its end, so no
// unit is looked at more than twice.
inline RunExtent ScanRun(const WideChar* text, int32_t start, int32_t end, WideChar stopUnit) {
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

// True when the run from start decodes to its own units: every decoded
// reference makes the text shorter, and an "&" that is none stays as it is.
inline bool IsVerbatim(const RunExtent& run, int32_t start) { return run.units == run.stop - start; }

// What AppendDecoded does with white space at the end of the whole string.
enum class TrailingSpace : bool { Keep, Trim };

// How AppendDecoded reads the run: through the decoding loop, or, for a run
// IsVerbatim says decodes to itself, as a verbatim copy where it can.
enum class RunReading : bool { Decode, MayCopy };
inline RunReading ReadingOf(const RunExtent& run, int32_t start) {
#if defined(RZXML_REFERENCE_PATHS)
    (void)run;
    (void)start;
    return RunReading::Decode;  // the reference build decodes every run
#else
    return IsVerbatim(run, start) ? RunReading::MayCopy : RunReading::Decode;
#endif
}

// Appends the first units units that text[start, limit) decodes to (as
// ScanRun counted them) to the string in *slot, terminates it and, when
// trim is set, drops white space from the end of the whole string. The
// string is made at its final size (made again, or shrunk, only when
// trimming reaches into what it held before); a string that already had
// text moves to a page of its own, where later runs grow it in place. Appending the kept units of
// a run and trimming gives the same text as appending the run piece by
// piece at every reference and trimming. A missing string becomes present,
// empty if nothing is left; it is carved from builder when one is given.
// RunReading::MayCopy says that text[start, limit) decodes to itself
// (ReadingOf), so that a new string is a verbatim copy. False, with the
// string as it was, when memory runs out.
bool AppendDecoded(WideChar** slot, int32_t* length, const WideChar* text, int32_t start, int32_t limit, int32_t units,
                   TrailingSpace trailing, RunReading reading, PageBuilder* builder);

}  // namespace rzxml

#endif
