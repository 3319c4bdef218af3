// The few UTF-16 string routines the library needs. The C library's wide
// routines work on wchar_t, which is not char16_t here, so these are the
// library's own, with fixed semantics and no locale.
#ifndef RZXML_MODEL_WIDE_UNITS_H
#define RZXML_MODEL_WIDE_UNITS_H

#include <stddef.h>
#include <stdint.h>

#include "length_limits.h"
#include "rzxml.h"

namespace rzxml {

// Units before the terminator.
size_t CountUnits(const WideChar* text);

// Units before the terminator; 0 for null. Reports false when the text is
// longer than kMaxUnits (such a text cannot be stored). quick allows
// reading eight units at a time with aligned loads, which may look past
// the terminator within its 16-byte line (never into another page of the
// machine's memory): only where no memory checker watches (storage.h).
bool MeasureUnits(const WideChar* text, int32_t* length, bool quick = false);

// True when text starts with the terminated prefix.
inline bool StartsWith(const WideChar* text, const WideChar* prefix) {
    for (; *prefix != 0; ++text, ++prefix) {
        if (*text != *prefix) return false;
    }
    return true;
}

// The first occurrence, from the left, of the needleLength units at needle
// in the terminated text; null when there is none. needleLength > 0. A unit-by-unit
// search: once the text runs out during a comparison no later start can
// match, so the scan never looks past the text's end.
inline const WideChar* FindUnits(const WideChar* text, const WideChar* needle, size_t needleLength) {
    for (const WideChar* start = text; *start != 0; ++start) {
        if (*start != needle[0]) continue;
        size_t k = 1;
        while (k < needleLength && start[k] == needle[k]) ++k;
        if (k == needleLength) return start;
        if (start[k] == 0) return nullptr;
    }
    return nullptr;
}

}  // namespace rzxml

#endif
