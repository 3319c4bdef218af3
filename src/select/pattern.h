// Tag-name, attribute-name and value patterns: their classes, how a text
// is matched against each class, the ordered comparison with an escaped
// pattern and the six comparison operators. Pure functions: no state, no
// heap, inputs untouched; every string argument may be null.
#ifndef RZXML_SELECT_PATTERN_H
#define RZXML_SELECT_PATTERN_H

#include <stdint.h>

#include "rzxml.h"
#include "rzxml/syntax.hpp"

namespace rzxml {

// The classes and the operator codes are the syntax table's, shared with
// the C++ layer's checker.
using syntax::CompareOperator;
using syntax::PatternClass;

// A pattern that is exactly one star matches everything; pattern non-null.
inline bool IsLoneStar(const WideChar* pattern) { return pattern[0] == u'*' && pattern[1] == 0; }

inline PatternClass ClassifyPattern(const WideChar* pattern) {
    return syntax::ClassifyPattern(syntax::Terminated(pattern));
}

// Matches text against pattern by the rules of patternClass, which is what
// ClassifyPattern gave for the same pattern. Works in place: any length.
bool MatchPattern(const WideChar* pattern, const WideChar* text, PatternClass patternClass);

// Tests a value (attribute value or body text) against a value pattern.
bool TestValue(const WideChar* pattern, const WideChar* text, CompareOperator op, PatternClass patternClass);

}  // namespace rzxml

#endif
