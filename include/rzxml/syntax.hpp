// rzxml/syntax.hpp: the rules of the library's syntax, written once and
// read by the library itself and by the C++ layer's checker and scans:
// the markup reader's unit classes, the condition language's keywords and
// operators, and the classes of a pattern. Header-only, no allocation, no
// state; every rule is a constexpr function of its arguments.
#ifndef RZXML_SYNTAX_HPP
#define RZXML_SYNTAX_HPP

#include <cstddef>
#include <cstdint>

namespace rzxml {
namespace syntax {

// Markup

// Sets of units below 64, one bit for each, so that a test is a shift.
constexpr std::uint64_t UnitBit(char16_t unit) { return std::uint64_t{1} << unit; }
constexpr bool InUnitSet(std::uint64_t bits, char16_t unit) { return unit < 64 && ((bits >> unit) & 1) != 0; }

// Space, tab, line feed and carriage return; nothing else is white space.
constexpr std::uint64_t kWhiteSpaceBits = UnitBit(u' ') | UnitBit(u'\t') | UnitBit(u'\n') | UnitBit(u'\r');
// White space, "=", ";", ">", "/", the apostrophe and the quotation mark:
// the units that end a tag or attribute name (NUL does not).
constexpr std::uint64_t kNameDelimiterBits =
    kWhiteSpaceBits | UnitBit(u'=') | UnitBit(u';') | UnitBit(u'>') | UnitBit(u'/') | UnitBit(u'\'') | UnitBit(u'"');

constexpr bool IsWhiteSpace(char16_t unit) { return InUnitSet(kWhiteSpaceBits, unit); }
constexpr bool IsNameDelimiter(char16_t unit) { return InUnitSet(kNameDelimiterBits, unit); }

// The units an attribute may begin with inside a start tag: ASCII letters,
// "_" and ":". Anything else there ends the tag's attributes.
constexpr bool BeginsAttribute(char16_t unit) {
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') || unit == u'_' || unit == u':';
}

// Texts as the rules below read them

// A text is read up to its first NUL unit and never past size, so the same
// rule serves a terminated string (size kTerminated) and a counted view.
constexpr std::size_t kTerminated = static_cast<std::size_t>(-1);

struct Units {
    const char16_t* data;
    std::size_t size;
    constexpr char16_t operator[](std::size_t i) const { return i < size ? data[i] : u'\0'; }
    constexpr Units From(std::size_t i) const { return Units{data + i, size == kTerminated ? size : size - i}; }
};

constexpr Units Terminated(const char16_t* text) { return Units{text, kTerminated}; }

// True when text holds more than n units; reads at most n + 1 of them.
constexpr bool LongerThan(Units text, std::size_t n) {
    for (std::size_t i = 0; i <= n; ++i) {
        if (text[i] == 0) return false;
    }
    return true;
}

// True when text begins with the length units of prefix.
constexpr bool StartsWith(Units text, const char16_t* prefix, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != prefix[i]) return false;
    }
    return true;
}

// Patterns

// How a pattern is read, decided by its stars, backslashes and apostrophes.
enum class PatternClass : std::int32_t {
    Invalid = -1,         // null; or an apostrophe with no backslash and no wildcard star
    Wildcard = 0,         // no backslash, at least one star
    Escaped = 1,          // at least one backslash, no wildcard star
    Plain = 2,            // none of the three; the empty pattern too
    EscapedWildcard = 3,  // at least one backslash and at least one wildcard star
};

// A star is a wildcard when it is the first unit or the unit before it is
// not a backslash; only that one unit counts, so "\\*" holds no wildcard.
constexpr PatternClass ClassifyPattern(Units pattern) {
    if (pattern.data == nullptr) return PatternClass::Invalid;
    bool backslash = false;
    bool star = false;
    bool wildcard = false;
    bool apostrophe = false;
    for (std::size_t i = 0; pattern[i] != 0; ++i) {
        const char16_t unit = pattern[i];
        backslash = backslash || unit == u'\\';
        apostrophe = apostrophe || unit == u'\'';
        if (unit == u'*') {
            star = true;
            wildcard = wildcard || i == 0 || pattern[i - 1] != u'\\';
        }
    }
    if (backslash) return wildcard ? PatternClass::EscapedWildcard : PatternClass::Escaped;
    if (star) return PatternClass::Wildcard;
    return apostrophe ? PatternClass::Invalid : PatternClass::Plain;
}

// Conditions

// The keywords, matched exactly (case matters).
constexpr char16_t kAttributeKeyword[] = u"attrib.";
constexpr std::size_t kAttributeKeywordLength = 7;
constexpr char16_t kBodyTextKeyword[] = u"body.text";
constexpr std::size_t kBodyTextKeywordLength = 9;
constexpr char16_t kValueKeyword[] = u"value";  // after the "." that ends an attribute name
constexpr std::size_t kValueKeywordLength = 5;

// What a condition's leading keyword makes of it.
enum class ConditionKind : std::int32_t {
    AttributeCondition = 0,  // "attrib." and at least one unit more
    BodyTextCondition = 1,   // "body.text" and an operator's first unit
    ValueCondition = 2,      // "value" and an operator's first unit
    NoCondition = 3,         // null, and everything else
};

// The six comparison operators with their codes; Invalid for anything else.
enum class CompareOperator : std::int32_t {
    Equal = 0,           // =
    Greater = 1,         // >
    Less = 2,            // <
    GreaterOrEqual = 3,  // >=
    LessOrEqual = 4,     // <=
    NotEqual = 5,        // <>
    Invalid = 6,
};

constexpr bool IsOperatorStart(char16_t unit) { return unit == u'=' || unit == u'<' || unit == u'>'; }

// The first rule that applies decides: "value" and an operator's first
// unit; at most seven units is no condition; "body.text" and an
// operator's first unit; "attrib." and anything.
constexpr ConditionKind ClassifyCondition(Units condition) {
    if (condition.data == nullptr) return ConditionKind::NoCondition;
    if (LongerThan(condition, kValueKeywordLength) && StartsWith(condition, kValueKeyword, kValueKeywordLength)) {
        return IsOperatorStart(condition[kValueKeywordLength]) ? ConditionKind::ValueCondition
                                                               : ConditionKind::NoCondition;
    }
    if (!LongerThan(condition, kAttributeKeywordLength)) return ConditionKind::NoCondition;
    if (LongerThan(condition, kBodyTextKeywordLength) &&
        StartsWith(condition, kBodyTextKeyword, kBodyTextKeywordLength)) {
        return IsOperatorStart(condition[kBodyTextKeywordLength]) ? ConditionKind::BodyTextCondition
                                                                  : ConditionKind::NoCondition;
    }
    if (StartsWith(condition, kAttributeKeyword, kAttributeKeywordLength)) return ConditionKind::AttributeCondition;
    return ConditionKind::NoCondition;
}

// The operator at the start of text with the apostrophe that must follow
// it directly; Invalid otherwise. Reads at most three units.
constexpr CompareOperator ReadOperator(Units text) {
    if (text.data == nullptr) return CompareOperator::Invalid;
    const char16_t first = text[0];
    if (first == 0) return CompareOperator::Invalid;
    const char16_t second = text[1];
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

// Units from an operator's first unit to the first unit of its value: the
// operator and its apostrophe.
constexpr std::size_t OperatorWidth(CompareOperator op) {
    return op == CompareOperator::Equal || op == CompareOperator::Greater || op == CompareOperator::Less ? 2 : 3;
}

// The attribute name of an attribute condition ends at the first "." or at
// the end: the index of that unit, counted from start.
constexpr std::size_t AttributeNameEnd(Units condition, std::size_t start) {
    std::size_t i = start;
    while (condition[i] != 0 && condition[i] != u'.') ++i;
    return i;
}

// A value ends at the next apostrophe: its index, counted from start (the
// unit after the opening apostrophe), or kTerminated when the text ends
// first.
constexpr std::size_t QuotedValueEnd(Units condition, std::size_t start) {
    for (std::size_t i = start;; ++i) {
        if (condition[i] == u'\'') return i;
        if (condition[i] == 0) return kTerminated;
    }
}

// Whether two patterns may stand together in one condition: neither
// Invalid, and not both Wildcard.
constexpr bool PatternsFitTogether(PatternClass name, PatternClass value) {
    return name != PatternClass::Invalid && value != PatternClass::Invalid &&
           !(name == PatternClass::Wildcard && value == PatternClass::Wildcard);
}

}  // namespace syntax
}  // namespace rzxml

#endif  // RZXML_SYNTAX_HPP
