// The condition language of Select and Refine: classification by the
// leading keyword, parsing into two patterns and an operator, and the test
// of one element against the parsed condition. Nothing here allocates: the
// caller provides the pattern buffers.
#ifndef RZXML_SELECT_CONDITION_H
#define RZXML_SELECT_CONDITION_H

#include <stdint.h>

#include "pattern.h"
#include "rzxml.h"

namespace rzxml {

// The kinds by the leading keyword (the syntax table's).
using syntax::ConditionKind;

// What parsing yields. namePattern and valuePattern point at the caller's
// buffers, each with room for the condition's length plus a terminator.
struct ParsedCondition {
    ConditionKind kind = ConditionKind::NoCondition;
    WideChar* namePattern = nullptr;
    WideChar* valuePattern = nullptr;
    CompareOperator op = CompareOperator::Invalid;  // left so without an operator
    PatternClass nameClass = PatternClass::Literal;
    PatternClass valueClass = PatternClass::Literal;
};

inline ConditionKind ClassifyCondition(const WideChar* condition) {
    return syntax::ClassifyCondition(syntax::Terminated(condition));
}

// Fills parsed (kind first, then the patterns, op and classes) from the
// condition that ClassifyCondition gave kind for. The two buffers must
// be empty on entry. False when the condition is unusable.
bool ParseCondition(const WideChar* condition, ConditionKind kind, ParsedCondition& parsed);

// True when the element satisfies the parsed condition.
bool TestElement(RZXMLElement* element, const ParsedCondition& parsed);

// True when one attribute, of the given name and value, satisfies the
// attribute condition.
bool TestAttribute(const ParsedCondition& parsed, const WideChar* attributeName, const WideChar* attributeValue);

}  // namespace rzxml

#endif
