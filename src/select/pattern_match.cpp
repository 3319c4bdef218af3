// Matching works on the pattern in place, never on a copy, so patterns and
// segments of any length follow the same rules, and the walk over the
// segments of a wildcard pattern is a loop, so the number of stars does
// not deepen the stack.
#include "model/compare.h"
#include "model/wide_units.h"
#include "pattern.h"

namespace rzxml {

namespace {

// Units up to the first star, or to the end.
size_t SegmentLength(const WideChar* rest) {
    size_t n = 0;
    while (rest[n] != 0 && rest[n] != u'*') ++n;
    return n;
}

// The part of a wildcard pattern after a star against the text from where
// the star begins; stars are wildcards, backslashes ordinary units.
bool MatchSegments(const WideChar* rest, const WideChar* text) {
    if (rest == nullptr || text == nullptr) return false;
    for (;;) {
        if (rest[0] == u'*') return false;  // two stars side by side
        if (rest[0] == 0) return true;      // a trailing star takes any remainder
        if (text[0] == 0) return false;
        size_t length = SegmentLength(rest);
        const WideChar* found = FindUnits(text, rest, length);
        if (found == nullptr) return false;
        if (rest[length] == 0) {
            // The last segment: only its leftmost occurrence is tried.
            return found[length] == 0;
        }
        rest += length + 1;
        text = found + length;
    }
}

// The part of an escaped wildcard pattern after its first wildcard star.
bool MatchAfterWildcard(const WideChar* rest, const WideChar* text) {
    if (rest == nullptr || text == nullptr) return false;
    if (text[0] == 0) return false;  // the first star needs at least one unit
    if (rest[0] == 0) return true;
    for (size_t i = 0;; ++i) {
        if (rest[i] == 0) return text[i] == 0;
        if (rest[i] == u'*') return MatchSegments(rest + i + 1, text + i);
        if (text[i] == 0) return false;
        // A difference hands the whole rest to the segment search, which
        // resumes after position i.
        if (rest[i] != text[i]) return MatchSegments(rest, text + i + 1);
    }
}

// The literal part before the first star must equal the text unit by unit.
bool MatchWildcard(const WideChar* pattern, const WideChar* text) {
    size_t i = 0;
    for (; pattern[i] != u'*'; ++i) {
        if (pattern[i] == 0 || pattern[i] != text[i]) return false;
    }
    return MatchSegments(pattern + i + 1, text + i);
}

// The unescaped form of pattern must equal the text; a trailing lone
// backslash matches nothing.
bool MatchEscaped(const WideChar* pattern, const WideChar* text) {
    const WideChar* p = pattern;
    const WideChar* t = text;
    while (*p != 0) {
        WideChar unit = *p;
        if (unit == u'\\') {
            if (p[1] == 0) return false;
            unit = p[1];
            p += 2;
        } else {
            ++p;
        }
        if (unit != *t) return false;
        ++t;
    }
    return *t == 0;
}

// Escapes are honoured up to the first wildcard star; from there on the
// rest goes to MatchAfterWildcard.
bool MatchEscapedWildcard(const WideChar* pattern, const WideChar* text) {
    const WideChar* p = pattern;
    const WideChar* t = text;
    bool escaped = false;
    for (;;) {
        if (*p == 0 && *t == 0) return true;
        if (escaped) {
            if (*p != *t) return false;
            ++p;
            ++t;
            escaped = false;
        } else if (*p == u'\\') {
            escaped = true;
            ++p;
        } else if (*p == u'*') {
            return MatchAfterWildcard(p + 1, t);
        } else {
            if (*p == 0 || *p != *t) return false;
            ++p;
            ++t;
        }
    }
}

}  // namespace

bool MatchPattern(const WideChar* pattern, const WideChar* text, PatternClass patternClass) {
    if (pattern == nullptr || text == nullptr) return false;
    if (IsLoneStar(pattern)) return true;
    switch (patternClass) {
        case PatternClass::Literal: return CompareOrdinal(text, pattern) == 0;
        case PatternClass::Wildcard: return MatchWildcard(pattern, text);
        case PatternClass::Escaped: return MatchEscaped(pattern, text);
        case PatternClass::EscapedWildcard: return MatchEscapedWildcard(pattern, text);
        case PatternClass::Invalid: break;
    }
    return false;
}

}  // namespace rzxml
