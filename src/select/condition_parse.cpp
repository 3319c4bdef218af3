#include "condition.h"
#include "model/wide_units.h"

namespace rzxml {

namespace {

constexpr WideChar kAttributeKeyword[] = u"attrib.";  // 7 units
constexpr WideChar kBodyTextKeyword[] = u"body.text";  // 9 units
constexpr WideChar kValueKeyword[] = u"value";         // 5 units
constexpr size_t kAttributeKeywordLength = 7;
constexpr size_t kBodyTextKeywordLength = 9;
constexpr size_t kValueKeywordLength = 5;

// True when text holds more than n units; reads at most n + 1 of them.
bool LongerThan(const WideChar* text, size_t n) {
    for (size_t i = 0; i <= n; ++i) {
        if (text[i] == 0) return false;
    }
    return true;
}

bool IsOperatorStart(WideChar unit) { return unit == u'=' || unit == u'<' || unit == u'>'; }

// Units from an operator's first unit to the first unit of its value.
size_t OperatorWidth(CompareOperator op) {
    bool single = op == CompareOperator::Equal || op == CompareOperator::Greater ||
                  op == CompareOperator::Less;
    return single ? 2 : 3;
}

// The operator at the start of text, with its apostrophe; Invalid otherwise.
CompareOperator ReadOperator(const WideChar* text) {
    if (text == nullptr) return CompareOperator::Invalid;
    WideChar first = text[0];
    if (first == 0) return CompareOperator::Invalid;
    WideChar second = text[1];
    if (second == u'\'') {
        switch (first) {
            case u'=': return CompareOperator::Equal;
            case u'>': return CompareOperator::Greater;
            case u'<': return CompareOperator::Less;
            default: return CompareOperator::Invalid;
        }
    }
    if (second == 0 || text[2] != u'\'') return CompareOperator::Invalid;
    if (first == u'>' && second == u'=') return CompareOperator::GreaterOrEqual;
    if (first == u'<' && second == u'=') return CompareOperator::LessOrEqual;
    if (first == u'<' && second == u'>') return CompareOperator::NotEqual;
    return CompareOperator::Invalid;
}

// Copies units up to the first "." or the end; 0 (destination untouched)
// when source begins with ".".
int32_t ReadAttributeName(WideChar* destination, const WideChar* source) {
    if (destination == nullptr || source == nullptr || source[0] == u'.') return 0;
    int32_t n = 0;
    for (; source[n] != 0 && source[n] != u'.'; ++n) destination[n] = source[n];
    destination[n] = 0;
    return n;
}

// Copies units up to the closing apostrophe; source begins after the
// opening one. 0 for an empty or unterminated value.
int32_t ReadQuotedValue(WideChar* destination, const WideChar* source) {
    if (destination == nullptr || source == nullptr || source[0] == u'\'') return 0;
    int32_t n = 0;
    for (; source[n] != u'\''; ++n) {
        if (source[n] == 0) return 0;  // no closing apostrophe
        destination[n] = source[n];
    }
    destination[n] = 0;
    return n;
}

// Reads OP "'" VALUE "'" at text into the value buffer.
bool ReadComparison(const WideChar* text, ParsedCondition& parsed) {
    CompareOperator op = ReadOperator(text);
    if (op == CompareOperator::Invalid) return false;
    parsed.op = op;
    return ReadQuotedValue(parsed.valuePattern, text + OperatorWidth(op)) != 0;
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

ConditionKind ClassifyCondition(const WideChar* condition) {
    if (condition == nullptr) return ConditionKind::NoCondition;
    if (LongerThan(condition, kValueKeywordLength) && StartsWith(condition, kValueKeyword)) {
        return IsOperatorStart(condition[kValueKeywordLength]) ? ConditionKind::ValueCondition
                                                                : ConditionKind::NoCondition;
    }
    if (!LongerThan(condition, kAttributeKeywordLength)) return ConditionKind::NoCondition;
    if (LongerThan(condition, kBodyTextKeywordLength) && StartsWith(condition, kBodyTextKeyword)) {
        return IsOperatorStart(condition[kBodyTextKeywordLength]) ? ConditionKind::BodyTextCondition
                                                                   : ConditionKind::NoCondition;
    }
    if (StartsWith(condition, kAttributeKeyword)) return ConditionKind::AttributeCondition;
    return ConditionKind::NoCondition;
}

bool ParseCondition(const WideChar* condition, ConditionKind kind, ParsedCondition& parsed) {
    parsed.kind = kind;
    bool read = true;
    if (kind == ConditionKind::AttributeCondition) {
        // The keyword is checked again so that a kind that does not fit the
        // text can never send the readers past its end.
        read = condition != nullptr && StartsWith(condition, kAttributeKeyword) &&
               ParseAttributeCondition(condition, parsed);
    } else if (kind == ConditionKind::BodyTextCondition) {
        read = condition != nullptr && StartsWith(condition, kBodyTextKeyword) &&
               ReadComparison(condition + kBodyTextKeywordLength, parsed);
    }
    if (!read) return false;
    parsed.nameClass = ClassifyPattern(parsed.namePattern);
    parsed.valueClass = ClassifyPattern(parsed.valuePattern);
    if (parsed.nameClass == PatternClass::Invalid || parsed.valueClass == PatternClass::Invalid) {
        return false;
    }
    return !(parsed.nameClass == PatternClass::Wildcard &&
             parsed.valueClass == PatternClass::Wildcard);
}

}  // namespace rzxml
