// Tag-name, attribute-name and value patterns: their classes, how a text
// is matched against each class, the ordered comparison with an escaped
// pattern and the six comparison operators. Pure functions: no state, no
// heap, inputs untouched; every string argument may be null.
#ifndef RZXML_SELECT_PATTERN_H
#define RZXML_SELECT_PATTERN_H

#include <stdint.h>

#include "rzxml.h"

namespace rzxml {

// How a pattern is read, decided by its stars, backslashes and apostrophes.
enum class PatternClass : int32_t {
    Invalid = -1,         // null; or an apostrophe with no backslash and no wildcard star
    Wildcard = 0,         // no backslash, at least one star
    Escaped = 1,          // at least one backslash, no wildcard star
    Plain = 2,            // none of the three; the empty pattern too
    EscapedWildcard = 3,  // at least one backslash and at least one wildcard star
};

// Operator codes as the condition language writes them.
enum class CompareOperator : int32_t {
    Equal = 0,           // =
    Greater = 1,         // >
    Less = 2,            // <
    GreaterOrEqual = 3,  // >=
    LessOrEqual = 4,     // <=
    NotEqual = 5,        // <>
    Invalid = 6,
};

// A pattern that is exactly one star matches everything; pattern non-null.
inline bool IsLoneStar(const WideChar* pattern) { return pattern[0] == u'*' && pattern[1] == 0; }

PatternClass ClassifyPattern(const WideChar* pattern);

// Matches text against pattern by the rules of patternClass, which is what
// ClassifyPattern gave for the same pattern. Works in place: any length.
bool MatchPattern(const WideChar* pattern, const WideChar* text, PatternClass patternClass);

// Tests a value (attribute value or body text) against a value pattern.
bool TestValue(const WideChar* pattern, const WideChar* text, CompareOperator op,
               PatternClass patternClass);

}  // namespace rzxml

#endif
