/*
 * Decides whether a text passes a comparison operator against a pattern. TestValue first refuses
 * operator codes out of range, then picks the comparison by the pattern's class: a pattern match,
 * an unescaping comparison or a plain ordinal one. Both comparisons give the text's order relative
 * to the pattern, which TestOperator turns into a yes or no.
 */
#include "model/compare.h"
#include "pattern.h"

namespace rzxml {

namespace {

// Result of CompareEscaped when an operand is missing.
constexpr int32_t kMissingOperand = 2;

// Orders text against the unescaped pattern: -1, 0, 1, or kMissingOperand.
int32_t CompareEscaped(const WideChar* pattern, const WideChar* text) {
    if (pattern == nullptr || text == nullptr) return kMissingOperand;
    const WideChar* p = pattern;
    const WideChar* t = text;
    bool escaped = false;
    for (;;) {
        // A backslash makes the unit after it literal, so a pattern of two backslashes equals a
        // text of one.
        if (!escaped && *p == u'\\') {
            escaped = true;
            ++p;
            continue;
        }
        // The sign is the text's: pattern b against text a gives -1, so Less passes.
        if (*p > *t) return -1;
        if (*p < *t) return 1;
        if (*p == 0) return 0;  // a trailing lone backslash is thus ignored
        ++p;
        ++t;
        escaped = false;
    }
}

// Whether a comparison result passes op; false for codes outside 0 to 5.
bool TestOperator(CompareOperator op, int32_t result) {
    switch (op) {
        case CompareOperator::Equal: return result == 0;
        case CompareOperator::Greater: return result == 1;
        case CompareOperator::Less: return result == -1;
        // The three tests by exclusion also let kMissingOperand through; the three exact ones do
        // not.
        case CompareOperator::GreaterOrEqual: return result != -1;
        case CompareOperator::LessOrEqual: return result != 1;
        case CompareOperator::NotEqual: return result != 0;
        case CompareOperator::Invalid: break;
    }
    return false;
}

}  // namespace

bool TestValue(const WideChar* pattern, const WideChar* text, CompareOperator op, PatternClass patternClass) {
    bool known = static_cast<int32_t>(op) >= 0 && static_cast<int32_t>(op) <= 5;
    if (!known) return false;
    switch (patternClass) {
        case PatternClass::Wildcard:
            return op == CompareOperator::Equal && MatchPattern(pattern, text, PatternClass::Wildcard);
        case PatternClass::Escaped:
            if (op == CompareOperator::Equal) return MatchPattern(pattern, text, PatternClass::Escaped);
            return TestOperator(op, CompareEscaped(pattern, text));
        case PatternClass::Literal:
            if (pattern == nullptr || text == nullptr) return false;
            // Text comes first, so Greater means text above pattern.
            return TestOperator(op, CompareOrdinal(text, pattern));
        case PatternClass::EscapedWildcard:
        case PatternClass::Invalid: break;
    }
    return false;
}

}  // namespace rzxml
