#include "pattern.h"

namespace rzxml {

namespace {

// True when some star is a wildcard: the first unit, or one whose
// preceding unit is not a backslash.
bool HasUnescapedWildcard(const WideChar* pattern) {
    if (pattern == nullptr || pattern[0] == 0) return false;
    if (pattern[0] == u'*') return true;
    // Only the unit directly before a star counts, so "\\*" holds no wildcard.
    for (const WideChar* p = pattern + 1; *p != 0; ++p) {
        if (*p == u'*' && p[-1] != u'\\') return true;
    }
    return false;
}

}  // namespace

PatternClass ClassifyPattern(const WideChar* pattern) {
    if (pattern == nullptr) return PatternClass::Invalid;
    bool backslash = false;
    bool star = false;
    bool apostrophe = false;
    for (const WideChar* p = pattern; *p != 0; ++p) {
        backslash = backslash || *p == u'\\';
        star = star || *p == u'*';
        apostrophe = apostrophe || *p == u'\'';
    }
    if (backslash) {
        return HasUnescapedWildcard(pattern) ? PatternClass::EscapedWildcard : PatternClass::Escaped;
    }
    if (star) return PatternClass::Wildcard;
    return apostrophe ? PatternClass::Invalid : PatternClass::Plain;
}

}  // namespace rzxml
