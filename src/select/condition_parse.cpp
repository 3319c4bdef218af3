#include "condition.h"

namespace rzxml {

namespace {

using syntax::kAttributeKeyword;
using syntax::kAttributeKeywordLength;
using syntax::kBodyTextKeyword;
using syntax::kBodyTextKeywordLength;
using syntax::kValueKeywordLength;
using syntax::Terminated;

// Copies units up to the first "." or the end; 0 (destination untouched)
// when source begins with ".".
int32_t ReadAttributeName(WideChar* destination, const WideChar* source) {
    if (destination == nullptr || source == nullptr || source[0] == u'.') return 0;
    const int32_t n = static_cast<int32_t>(syntax::AttributeNameEnd(Terminated(source), 0));
    for (int32_t i = 0; i < n; ++i) destination[i] = source[i];
    destination[n] = 0;
    return n;
}

// Copies units up to the closing apostrophe; source begins after the
// opening one. 0 for an empty or unterminated value.
int32_t ReadQuotedValue(WideChar* destination, const WideChar* source) {
    if (destination == nullptr || source == nullptr || source[0] == u'\'') return 0;
    const size_t close = syntax::QuotedValueEnd(Terminated(source), 0);
    if (close == syntax::kTerminated) return 0;  // no closing apostrophe
    const int32_t n = static_cast<int32_t>(close);
    for (int32_t i = 0; i < n; ++i) destination[i] = source[i];
    destination[n] = 0;
    return n;
}

// Reads OP "'" VALUE "'" at text into the value buffer.
bool ReadComparison(const WideChar* text, ParsedCondition& parsed) {
    CompareOperator op = syntax::ReadOperator(Terminated(text));
    if (op == CompareOperator::Invalid) return false;
    parsed.op = op;
    return ReadQuotedValue(parsed.valuePattern, text + syntax::OperatorWidth(op)) != 0;
}

bool ParseAttributeCondition(const WideChar* condition, ParsedCondition& parsed) {
    const WideChar* name = condition + kAttributeKeywordLength;
    int32_t nameLength = ReadAttributeName(parsed.namePattern, name);
    if (nameLength == 0) return false;
    const WideChar* after = name + nameLength;
    if (*after != u'.') return true;  // no value part
    const WideChar* valuePart = after + 1;
    if (ClassifyCondition(valuePart) != ConditionKind::ValueCondition) return false;
    return ReadComparison(valuePart + kValueKeywordLength, parsed);
}

}  // namespace

bool ParseCondition(const WideChar* condition, ConditionKind kind, ParsedCondition& parsed) {
    parsed.kind = kind;
    bool read = true;
    if (kind == ConditionKind::AttributeCondition) {
        // The keyword is checked again so that a kind that does not fit the
        // text can never send the readers past its end.
        read = condition != nullptr &&
               syntax::StartsWith(Terminated(condition), kAttributeKeyword, kAttributeKeywordLength) &&
               ParseAttributeCondition(condition, parsed);
    } else if (kind == ConditionKind::BodyTextCondition) {
        read = condition != nullptr &&
               syntax::StartsWith(Terminated(condition), kBodyTextKeyword, kBodyTextKeywordLength) &&
               ReadComparison(condition + kBodyTextKeywordLength, parsed);
    }
    if (!read) return false;
    parsed.nameClass = ClassifyPattern(parsed.namePattern);
    parsed.valueClass = ClassifyPattern(parsed.valuePattern);
    return syntax::PatternsFitTogether(parsed.nameClass, parsed.valueClass);
}

}  // namespace rzxml
