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

// Result of CompareEscaped when an operand is missing.
constexpr int32_t kMissingOperand = 2;

// A pattern that is exactly one star matches everything; pattern non-null.
inline bool IsLoneStar(const WideChar* pattern) { return pattern[0] == u'*' && pattern[1] == 0; }

// True when some star is a wildcard: the first unit, or one whose
// preceding unit is not a backslash.
bool HasUnescapedWildcard(const WideChar* pattern);

PatternClass ClassifyPattern(const WideChar* pattern);

// Matches text against pattern by the rules of patternClass, which is what
// ClassifyPattern gave for the same pattern. Works in place: any length.
bool MatchPattern(const WideChar* pattern, const WideChar* text, PatternClass patternClass);

// The part of a wildcard pattern after a star against the text from where
// the star begins; stars are wildcards, backslashes ordinary units.
bool MatchSegments(const WideChar* rest, const WideChar* text);

// The part of an escaped wildcard pattern after its first wildcard star.
bool MatchAfterWildcard(const WideChar* rest, const WideChar* text);

// Orders text against the unescaped pattern: -1, 0, 1, or kMissingOperand.
int32_t CompareEscaped(const WideChar* pattern, const WideChar* text);

// Whether a comparison result passes op; false for codes outside 0 to 5.
bool TestOperator(CompareOperator op, int32_t result);

// Tests a value (attribute value or body text) against a value pattern.
bool TestValue(const WideChar* pattern, const WideChar* text, CompareOperator op,
               PatternClass patternClass);

}  // namespace rzxml

#endif
