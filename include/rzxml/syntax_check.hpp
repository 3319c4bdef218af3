// rzxml/syntax_check.hpp: CheckCondition and CheckPattern.
#ifndef RZXML_SYNTAX_CHECK_HPP
#define RZXML_SYNTAX_CHECK_HPP

#include <cstddef>
#include <string_view>

#include "syntax.hpp"

#include "result.hpp"

namespace rzxml {

// Checking conditions and tag patterns
//
// Select and Refine answer a condition they cannot parse with a bare false,
// the answer they also give when nothing matched. CheckCondition and
// CheckPattern apply the library's own rules to say whether the library
// takes the text and, when it does not, where and why, in the manner of
// pugixml's xpath_parse_result.

// How the library classifies a condition by its leading keyword.
enum class ConditionForm {
    Attribute,  // "attrib." and at least one unit more
    BodyText,   // "body.text" and an operator's first unit
    Value,      // "value" and an operator's first unit: read as no condition
    None        // anything else: no condition, Select goes by tag name alone
};

// Which operation the condition is for: Refine takes attribute conditions
// only.
enum class ConditionUse { Select, Refine };

// The layer's failure convention (result.hpp) without an allocation:
// status, offset and Description(), the rule broken in plain words.
struct SyntaxCheck {
    bool ok = true;                            // the library takes the text
    Status status = Status::Ok;                // not ok: BadCondition or BadPattern
    std::size_t offset = 0;                    // not ok: the unit where the text breaks the rule
    const char* reason = "";                   // not ok: the rule, in plain words (Description())
    ConditionForm form = ConditionForm::None;  // conditions only
    // Units the library reads; the ones after, up to the end, it ignores
    // (the REST after a condition's closing apostrophe). A form of Value or
    // None reads nothing.
    std::size_t end = 0;
    explicit operator bool() const { return ok; }
    const char* Description() const { return reason; }
};

namespace detail {

// The rules themselves are the library's syntax table (rzxml/syntax.hpp);
// what is here finds where a text breaks them and says why.
constexpr std::u16string_view kAttribKeyword{syntax::kAttributeKeyword, syntax::kAttributeKeywordLength};
constexpr std::u16string_view kBodyTextKeyword{syntax::kBodyTextKeyword, syntax::kBodyTextKeywordLength};
constexpr std::u16string_view kValueKeyword{syntax::kValueKeyword, syntax::kValueKeywordLength};

// The view as the table reads a text (to its end or a NUL unit).
inline syntax::Units UnitsOf(std::u16string_view text) {
    return syntax::Units{text.data() != nullptr ? text.data() : u"", text.size()};
}

inline SyntaxCheck Refused(std::size_t offset, const char* reason, ConditionForm form = ConditionForm::None) {
    SyntaxCheck check;
    check.ok = false;
    check.status = Status::BadCondition;
    check.offset = offset;
    check.reason = reason;
    check.form = form;
    return check;
}

using syntax::PatternClass;

inline PatternClass ClassifyPattern(std::u16string_view pattern) { return syntax::ClassifyPattern(UnitsOf(pattern)); }

// Units of the operator and its apostrophe at text; 0 when there is none.
inline std::size_t OperatorWidth(std::u16string_view text) {
    const syntax::CompareOperator op = syntax::ReadOperator(UnitsOf(text));
    return op == syntax::CompareOperator::Invalid ? 0 : syntax::OperatorWidth(op);
}

// OP "'" VALUE "'" from index start of condition: sets *value and the end.
inline SyntaxCheck CheckComparison(std::u16string_view condition, std::size_t start, ConditionForm form,
                                   std::u16string_view* value) {
    const std::size_t width = OperatorWidth(condition.substr(start));
    if (width == 0) {
        return Refused(start, "expected an operator (=, >, <, >=, <=, <>) followed by an apostrophe", form);
    }
    const std::size_t valueStart = start + width;
    if (valueStart < condition.size() && condition[valueStart] == u'\'') {
        return Refused(valueStart, "the value between the apostrophes is empty", form);
    }
    const std::size_t close = syntax::QuotedValueEnd(UnitsOf(condition), valueStart);
    if (close == syntax::kTerminated) {
        return Refused(condition.size(), "the value has no closing apostrophe", form);
    }
    *value = condition.substr(valueStart, close - valueStart);
    SyntaxCheck check;
    check.form = form;
    check.end = close + 1;
    return check;
}

inline SyntaxCheck CheckAttributeCondition(std::u16string_view condition) {
    constexpr ConditionForm form = ConditionForm::Attribute;
    const std::size_t nameStart = kAttribKeyword.size();
    if (condition[nameStart] == u'.') return Refused(nameStart, "the attribute name is empty", form);
    const std::size_t nameEnd = syntax::AttributeNameEnd(UnitsOf(condition), nameStart);
    const std::size_t dot = nameEnd < condition.size() ? nameEnd : std::u16string_view::npos;
    const std::u16string_view name = condition.substr(nameStart, nameEnd - nameStart);
    std::u16string_view value;
    SyntaxCheck check;
    check.form = form;
    check.end = condition.size();
    if (dot != std::u16string_view::npos) {
        const std::size_t part = dot + 1;
        const std::u16string_view rest = condition.substr(part);
        if (syntax::ClassifyCondition(UnitsOf(rest)) != syntax::ConditionKind::ValueCondition) {
            if (rest.find(u".value") != std::u16string_view::npos) {
                return Refused(dot, "an attribute name cannot hold a full stop", form);
            }
            return Refused(part, "expected value and an operator after the attribute name", form);
        }
        check = CheckComparison(condition, part + kValueKeyword.size(), form, &value);
        if (!check.ok) return check;
    }
    const PatternClass nameClass = ClassifyPattern(name);
    if (nameClass == PatternClass::Invalid) {
        return Refused(nameStart + name.find(u'\''),
                       "the attribute name holds an apostrophe; a value test is written attrib.NAME.value='VALUE'",
                       form);
    }
    if (nameClass == PatternClass::Wildcard && ClassifyPattern(value) == PatternClass::Wildcard) {
        return Refused(nameStart, "the attribute name and the value cannot both hold a wildcard *", form);
    }
    return check;
}

// The form the library gives a condition by its leading keyword.
inline ConditionForm ClassifyCondition(std::u16string_view condition) {
    switch (syntax::ClassifyCondition(UnitsOf(condition))) {
        case syntax::ConditionKind::AttributeCondition: return ConditionForm::Attribute;
        case syntax::ConditionKind::BodyTextCondition: return ConditionForm::BodyText;
        case syntax::ConditionKind::ValueCondition: return ConditionForm::Value;
        case syntax::ConditionKind::NoCondition: break;
    }
    return ConditionForm::None;
}

}  // namespace detail

// Whether Select (or Refine) takes condition. A condition of form Value or
// None is taken and reads nothing: Select then goes by tag name alone, and
// Refine refuses it. The condition must hold no NUL unit (the library
// reads it to its terminator).
inline SyntaxCheck CheckCondition(std::u16string_view condition, ConditionUse use = ConditionUse::Select) {
    const ConditionForm form = detail::ClassifyCondition(condition);
    switch (form) {
        case ConditionForm::Attribute: return detail::CheckAttributeCondition(condition);
        case ConditionForm::BodyText: {
            if (use == ConditionUse::Refine) {
                return detail::Refused(0, "refining takes only attribute conditions (attrib.NAME...)", form);
            }
            std::u16string_view value;
            return detail::CheckComparison(condition, detail::kBodyTextKeyword.size(), form, &value);
        }
        case ConditionForm::Value:
        case ConditionForm::None: break;
    }
    if (use == ConditionUse::Refine) {
        return detail::Refused(0, "refining takes only attribute conditions (attrib.NAME...)", form);
    }
    SyntaxCheck check;
    check.form = form;
    return check;
}

// Whether a tag pattern can match a tag name: an apostrophe needs a
// backslash or a wildcard in the pattern, and a pattern escaped throughout
// that ends in a lone backslash matches nothing.
inline SyntaxCheck CheckPattern(std::u16string_view pattern) {
    const detail::PatternClass patternClass = detail::ClassifyPattern(pattern);
    if (patternClass == detail::PatternClass::Invalid) {
        SyntaxCheck check =
            detail::Refused(pattern.find(u'\''), "an apostrophe in a tag pattern needs a backslash before it (\\')");
        check.status = Status::BadPattern;
        return check;
    }
    if (patternClass == detail::PatternClass::Escaped) {
        std::size_t i = 0;
        while (i < pattern.size()) i += pattern[i] == u'\\' ? 2 : 1;
        if (i > pattern.size()) {
            SyntaxCheck check =
                detail::Refused(pattern.size() - 1, "a backslash at the end of a pattern escapes nothing");
            check.status = Status::BadPattern;
            return check;
        }
    }
    SyntaxCheck check;
    check.end = pattern.size();
    return check;
}

}  // namespace rzxml

#endif  // RZXML_SYNTAX_CHECK_HPP
