/*
 * Scans tag patterns and conditions from left to right and reports the first broken rule with the
 * index where it shows. CheckCondition sorts a condition with ClassifyCondition. Attribute
 * conditions then go through CheckAttributeCondition, which hands a value test on to
 * CheckOperatorAndValue, while body-text conditions go straight to the latter. CheckPattern and
 * the attribute check share Classify for the apostrophe and wildcard rules. Nothing is stored
 * between calls, and the indexes are UTF-16 units counted from the start of the whole text.
 */
#include "condition_syntax.h"

namespace rzxml_tool {

namespace {

constexpr std::u16string_view kAttrib = u"attrib.";
constexpr std::u16string_view kBodyText = u"body.text";
constexpr std::u16string_view kValue = u"value";
constexpr const char* kForms = "write attrib.NAME, attrib.NAME.value OP 'VALUE' or body.text OP 'VALUE'";

enum class PatternClass { Invalid, Wildcard, Escaped, Plain, EscapedWildcard };

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool IsOperatorStart(char16_t unit) { return unit == u'=' || unit == u'<' || unit == u'>'; }

// Only the unit directly before a star decides whether it is escaped.
bool HasUnescapedWildcard(std::u16string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'*' && (i == 0 || pattern[i - 1] != u'\\')) return true;
    }
    return false;
}

// The order of the tests is the rule: a backslash anywhere settles the class before apostrophes
// are looked at, and so does a star. Thus a'b is Invalid, while a\'b is Escaped and a*'b is
// Wildcard. Empty text is Plain.
PatternClass Classify(std::u16string_view pattern) {
    if (pattern.find(u'\\') != std::u16string_view::npos) {
        return HasUnescapedWildcard(pattern) ? PatternClass::EscapedWildcard : PatternClass::Escaped;
    }
    if (pattern.find(u'*') != std::u16string_view::npos) return PatternClass::Wildcard;
    return pattern.find(u'\'') != std::u16string_view::npos ? PatternClass::Invalid : PatternClass::Plain;
}

SyntaxProblem Problem(std::string reason, std::size_t unit) { return {true, std::move(reason), unit}; }

// Units taken by the operator with its apostrophe at text, 0 when none.
std::size_t OperatorLength(std::u16string_view text) {
    // The apostrophe is part of each candidate, so no operator is a prefix of another: >='5' gives
    // 3, >'5' gives 2, and a blank before the apostrophe gives 0.
    for (std::u16string_view op : {u">='", u"<='", u"<>'"}) {
        if (StartsWith(text, op)) return 3;
    }
    for (std::u16string_view op : {u"='", u">'", u"<'"}) {
        if (StartsWith(text, op)) return 2;
    }
    return 0;
}

// The OP 'VALUE' part that starts at index start of condition; the value's
// text goes to *value.
SyntaxProblem CheckOperatorAndValue(std::u16string_view condition, std::size_t start, std::u16string_view* value) {
    const std::size_t opLength = OperatorLength(condition.substr(start));
    if (opLength == 0) {
        return Problem("expected an operator (=, >, <, >=, <=, <>) followed by an apostrophe", start);
    }
    const std::size_t valueStart = start + opLength;
    // Tested before the search below, which would otherwise take this apostrophe as the closing
    // one of an empty value. In attrib.id.value='' the operator starts at 15 and the problem is
    // reported at 17.
    if (valueStart < condition.size() && condition[valueStart] == u'\'') {
        return Problem("the value between the apostrophes is empty", valueStart);
    }
    // The first apostrophe ends the value, even one behind a backslash.
    const std::size_t close = condition.find(u'\'', valueStart);
    if (valueStart >= condition.size() || close == std::u16string_view::npos) {
        return Problem("the value has no closing apostrophe", condition.size());
    }
    *value = condition.substr(valueStart, close - valueStart);
    return {};
}

// Needs a condition longer than the keyword, which ClassifyCondition ensures, so reading the unit
// at nameStart stays in range. For attrib.id.value>='5' the name starts at 7, the full stop is at
// 9, the operator at 15 and the value at 18.
SyntaxProblem CheckAttributeCondition(std::u16string_view condition) {
    const std::size_t nameStart = kAttrib.size();
    if (condition[nameStart] == u'.') return Problem("the attribute name is empty", nameStart);
    const std::size_t dot = condition.find(u'.', nameStart);
    // Without a full stop, dot is npos and the count is huge; substr cuts it to the end of the
    // text.
    const std::u16string_view name = condition.substr(nameStart, dot - nameStart);
    std::u16string_view value;
    if (dot != std::u16string_view::npos) {
        const std::size_t partStart = dot + 1;
        const std::u16string_view part = condition.substr(partStart);
        if (!(StartsWith(part, kValue) && part.size() > kValue.size() && IsOperatorStart(part[kValue.size()]))) {
            // A later .value shows that the name itself was split: attrib.a.b.value='x' is
            // reported at 8, the first full stop after the name's start.
            if (part.find(u".value") != std::u16string_view::npos) {
                return Problem("an attribute name cannot hold a full stop", partStart - 1);
            }
            return Problem("expected value and an operator after the attribute name", partStart);
        }
        SyntaxProblem problem = CheckOperatorAndValue(condition, partStart + kValue.size(), &value);
        if (problem.found) return problem;
    }
    const PatternClass nameClass = Classify(name);
    if (nameClass == PatternClass::Invalid) {
        return Problem("the attribute name holds an apostrophe; a value test is written attrib.NAME.value='VALUE'",
                       nameStart + name.find(u'\''));
    }
    // A test for mere presence leaves value empty, which is Plain, so it never fails here. A class
    // of EscapedWildcard on either side also passes.
    if (nameClass == PatternClass::Wildcard && Classify(value) == PatternClass::Wildcard) {
        return Problem("the attribute name and the value cannot both hold a wildcard *", nameStart);
    }
    return {};
}

}  // namespace

// The value test must precede the length test: value= has 6 units, fewer than attrib. with its 7,
// and would otherwise come out as None.
ConditionKind ClassifyCondition(std::u16string_view condition) {
    if (condition.size() > kValue.size() && StartsWith(condition, kValue)) {
        return IsOperatorStart(condition[kValue.size()]) ? ConditionKind::Value : ConditionKind::None;
    }
    if (condition.size() <= kAttrib.size()) return ConditionKind::None;
    if (condition.size() > kBodyText.size() && StartsWith(condition, kBodyText)) {
        return IsOperatorStart(condition[kBodyText.size()]) ? ConditionKind::BodyText : ConditionKind::None;
    }
    return StartsWith(condition, kAttrib) ? ConditionKind::Attribute : ConditionKind::None;
}

SyntaxProblem CheckCondition(std::u16string_view condition, bool attributeOnly) {
    switch (ClassifyCondition(condition)) {
        case ConditionKind::Attribute:
            return CheckAttributeCondition(condition);
        case ConditionKind::BodyText: {
            if (attributeOnly) return Problem("--refine takes only attribute conditions (attrib.NAME...)", 0);
            std::u16string_view value;
            return CheckOperatorAndValue(condition, kBodyText.size(), &value);
        }
        case ConditionKind::Value:
            return Problem("a value test needs its attribute: attrib.NAME.value OP 'VALUE'", 0);
        case ConditionKind::None:
            break;
    }
    // Only the bare keyword attrib. gets here, since anything longer that starts with it is of
    // kind Attribute. The index 7 is just past its end.
    if (StartsWith(condition, kAttrib)) return Problem("the attribute name is missing", condition.size());
    return Problem(std::string("not a condition; ") + kForms, 0);
}

// Invalid implies an apostrophe in the pattern, so the search for its index cannot come back
// empty.
SyntaxProblem CheckPattern(std::u16string_view pattern) {
    if (Classify(pattern) != PatternClass::Invalid) return {};
    return Problem("an apostrophe in a tag pattern needs a backslash before it (\\')", pattern.find(u'\''));
}

}  // namespace rzxml_tool
