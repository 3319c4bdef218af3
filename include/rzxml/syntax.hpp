// rzxml/syntax.hpp: the rules of the library's syntax, written once and
// read by the library itself and by the C++ layer's checker and scans:
// the markup reader's unit classes, how a reference decodes (with the
// base-16 conversion of its digits), the markup the writer puts around
// names and values, the condition language's keywords
// and operators, the classes of a pattern, and the sort key's suffix. Header-only, no allocation, no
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

// References

// The value of a hexadecimal digit, or -1.
constexpr int HexDigitValue(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') return unit - u'0';
    const char16_t lower = static_cast<char16_t>(unit | 0x20);
    if (lower >= u'a' && lower <= u'f') return lower - u'a' + 10;
    return -1;
}

// The reader's base-16 conversion: leading white space (tab to carriage
// return and blank), an optional "+" or "-", a "0x" or "0X" prefix when a
// digit follows it ("0x" alone reads as 0), then digits up to the first
// unit that is none. No digit gives 0; a "-" negates modulo 2^32; a number
// that does not fit 32 bits gives 0xFFFFFFFF, sign or not.
constexpr std::uint32_t ConvertBase16(Units units) {
    std::size_t i = 0;
    while (units[i] == u' ' || (units[i] >= u'\t' && units[i] <= u'\r')) ++i;
    const bool negative = units[i] == u'-';
    if (units[i] == u'+' || units[i] == u'-') ++i;
    if (units[i] == u'0' && (units[i + 1] == u'x' || units[i + 1] == u'X') && HexDigitValue(units[i + 2]) >= 0) i += 2;
    std::uint64_t number = 0;
    for (int digit = HexDigitValue(units[i]); digit >= 0; digit = HexDigitValue(units[++i])) {
        number = number * 16 + static_cast<std::uint64_t>(digit);
        if (number > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    }
    const auto result = static_cast<std::uint32_t>(number);
    return negative ? 0u - result : result;
}

// The longest name between "&" and ";" that can still be a reference.
constexpr std::size_t kMaxReferenceName = 9;

// The units of the name that follows an "&" up to its ";" (name begins
// just after the "&"), or kTerminated when no ";" comes within
// kMaxReferenceName + 1 units or the text ends first.
constexpr std::size_t ReferenceNameLength(Units name) {
    std::size_t length = 0;
    while (length <= kMaxReferenceName && name[length] != u';' && name[length] != 0) ++length;
    return length > kMaxReferenceName || name[length] != u';' ? kTerminated : length;
}

// The five named references and the units they stand for.
struct NamedReference {
    const char16_t* name;
    std::size_t length;
    char16_t unit;
};
constexpr NamedReference kNamedReferences[] = {
    {u"amp", 3, u'&'}, {u"apos", 4, u'\''}, {u"lt", 2, u'<'}, {u"gt", 2, u'>'}, {u"quot", 4, u'"'},
};

// What a reference's name (length units, its ";" not among them) reads as.
enum class ReferenceKind : std::int32_t {
    None = 0,       // no reference: the "&" stands for itself
    Named = 1,      // one of the five names
    Character = 2,  // "#x" and what the base-16 conversion makes of the rest
};
struct DecodedReference {
    ReferenceKind kind;
    char16_t unit;  // "&" for None; 0 for a character reference that gives nothing
};

// Only the low 16 bits of a character reference count: no surrogate pairs
// are made.
constexpr DecodedReference DecodeReferenceName(Units name, std::size_t length) {
    for (const NamedReference& entity : kNamedReferences) {
        if (entity.length == length && StartsWith(name, entity.name, length)) {
            return DecodedReference{ReferenceKind::Named, entity.unit};
        }
    }
    if (length >= 2 && name[0] == u'#' && name[1] == u'x') {
        const Units digits{name.data + 2, length - 2};
        return DecodedReference{ReferenceKind::Character, static_cast<char16_t>(ConvertBase16(digits) & 0xFFFFu)};
    }
    return DecodedReference{ReferenceKind::None, u'&'};
}

// Written markup

// The units the writer puts around names and values, which the layer's
// bounds add to the lengths of the strings.
inline constexpr std::size_t kStartTagMarkup = 2;       // "<" name ">"
inline constexpr std::size_t kEmptyStartTagMarkup = 3;  // "<" name "/>"
inline constexpr std::size_t kEndTagMarkup = 3;         // "</" name ">"
inline constexpr std::size_t kAttributeMarkup = 4;      // " " name "='" value "'"
inline constexpr std::size_t kLongestEscape = 6;        // "&quot;" and "&apos;": no unit is written longer
inline constexpr std::size_t kOutlineLineEnd = 1;       // the line feed after an outline's depth and name

// Patterns

// How a pattern is read, decided by its stars, backslashes and apostrophes.
enum class PatternClass : std::int32_t {
    Invalid = -1,         // null; or an apostrophe with no backslash and no wildcard star
    Wildcard = 0,         // no backslash, at least one star
    Escaped = 1,          // at least one backslash, no wildcard star
    Literal = 2,          // none of the three (no wildcard); the empty pattern too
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
    return apostrophe ? PatternClass::Invalid : PatternClass::Literal;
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

// Sort keys

// A key that ends in " DESC" and holds more than that sorts downwards by
// the attribute the units before the suffix name; any other key sorts
// upwards by the attribute its whole text names.
constexpr char16_t kDescendingSuffix[] = u" DESC";
constexpr std::size_t kDescendingSuffixLength = 5;

// Unit is char16_t, or char for a key in UTF-8 (the suffix is ASCII).
template <class Unit>
constexpr bool HasDescendingSuffix(const Unit* key, std::size_t length) {
    if (length <= kDescendingSuffixLength) return false;
    for (std::size_t i = 0; i < kDescendingSuffixLength; ++i) {
        if (static_cast<char16_t>(key[length - kDescendingSuffixLength + i]) != kDescendingSuffix[i]) return false;
    }
    return true;
}

// The units of a key of length units that name its attribute.
template <class Unit>
constexpr std::size_t SortAttributeLength(const Unit* key, std::size_t length) {
    return HasDescendingSuffix(key, length) ? length - kDescendingSuffixLength : length;
}

}  // namespace syntax
}  // namespace rzxml

#endif  // RZXML_SYNTAX_HPP
