// Small UTF-16 helpers private to selection: the standard wide-string
// routines work on wchar_t, which is not char16_t here. Counting units is
// shared with the markup layer.
#ifndef RZXML_SELECT_WIDE_UNITS_H
#define RZXML_SELECT_WIDE_UNITS_H

#include <stddef.h>

#include "markup/wide_string.h"  // CountUnits
#include "rzxml.h"

namespace rzxml {

// True when text starts with the terminated prefix.
inline bool StartsWith(const WideChar* text, const WideChar* prefix) {
    for (; *prefix != 0; ++text, ++prefix) {
        if (*text != *prefix) return false;
    }
    return true;
}

// The first occurrence, from the left, of the needleLength units at needle
// in the terminated text; null when there is none. needleLength > 0. A plain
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
