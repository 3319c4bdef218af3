// rzxml/number_text.hpp: numbers read from and written to attribute values
// and body texts, for the handles' as_int / as_double / set_value. Reading
// takes only text that is wholly a number; writing gives the shortest text
// that reads back to the same value.
#ifndef RZXML_NUMBER_TEXT_HPP
#define RZXML_NUMBER_TEXT_HPP

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
// A standard library without std::from_chars for double (libc++ before
// 20) reads through strtod_l in the "C" locale, whatever the host's.
#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#if defined(__APPLE__) || defined(__FreeBSD__)
#include <xlocale.h>
#endif
#endif

namespace rzxml {
namespace detail {

// The types the numeric setters take: arithmetic, bool included, character
// types left out (set_value('x') would otherwise write "120").
template <class T>
constexpr bool kIsNumber = std::is_arithmetic_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, wchar_t> &&
                           !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>
#if defined(__cpp_char8_t)
                           && !std::is_same_v<T, char8_t>
#endif
    ;

template <class T>
using IfNumber = std::enable_if_t<kIsNumber<T>, int>;

// Decimal digits with an optional leading '+' or '-', nothing else (no
// blanks); nullopt outside [low, high] or for anything else.
inline std::optional<long long> ReadInteger(std::u16string_view text, long long low, long long high) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    if (i == text.size()) return std::nullopt;
    // Accumulated as a negative number, which reaches the lowest value.
    long long value = 0;
    constexpr long long kLowest = std::numeric_limits<long long>::min();
    for (; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit < u'0' || unit > u'9') return std::nullopt;
        const int digit = unit - u'0';
        if (value < (kLowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == kLowest) return std::nullopt;
        value = -value;
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

// ReadInteger over the range of int and of long long, for as_int and as_long.
inline std::optional<int> ReadInt(std::u16string_view text) {
    const std::optional<long long> value =
        ReadInteger(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}
inline std::optional<long long> ReadLong(std::u16string_view text) {
    return ReadInteger(text, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max());
}

#if !defined(__cpp_lib_to_chars)
// Whether ascii is a number as std::from_chars reads one: an optional '-',
// digits with at most one '.' (at least one digit) and an optional
// exponent, or inf, infinity, nan, nan(letters, digits, '_') in any case.
// strtod takes more (blanks, '+', hexadecimal), so it reads only these.
inline bool IsFromCharsNumber(const std::string& ascii) {
    std::size_t i = ascii.empty() || ascii[0] != '-' ? 0 : 1;
    std::string rest;
    for (std::size_t k = i; k < ascii.size(); ++k) {
        const char c = ascii[k];
        rest.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    if (rest == "inf" || rest == "infinity" || rest == "nan") return true;
    if (rest.size() > 4 && rest.compare(0, 4, "nan(") == 0 && rest.back() == ')') {
        for (std::size_t k = 4; k + 1 < rest.size(); ++k) {
            const char c = rest[k];
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
        }
        return true;
    }
    std::size_t digits = 0;
    const auto isDigit = [&](std::size_t k) { return k < ascii.size() && ascii[k] >= '0' && ascii[k] <= '9'; };
    for (; isDigit(i); ++i) ++digits;
    if (i < ascii.size() && ascii[i] == '.') {
        for (++i; isDigit(i); ++i) ++digits;
    }
    if (digits == 0) return false;
    if (i < ascii.size() && (ascii[i] == 'e' || ascii[i] == 'E')) {
        ++i;
        if (i < ascii.size() && (ascii[i] == '+' || ascii[i] == '-')) ++i;
        if (!isDigit(i)) return false;
        while (isDigit(i)) ++i;
    }
    return i == ascii.size();
}

// strtod_l over such a number; nullopt where from_chars says out of range
// (beyond the largest double, or nonzero digits that round to zero).
inline std::optional<double> ReadDoubleInCLocale(const std::string& ascii) {
    if (!IsFromCharsNumber(ascii)) return std::nullopt;
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (c == static_cast<locale_t>(0)) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = strtod_l(ascii.c_str(), &end, c);
    const bool outOfRange = errno == ERANGE && (std::isinf(value) || value == 0);
    freelocale(c);
    if (outOfRange || end != ascii.c_str() + ascii.size()) return std::nullopt;
    return value;
}
#endif

// What std::from_chars reads as a double (decimal or scientific, "inf",
// "nan"), with an optional leading '+' as the integers take, the whole text
// and nothing else; nullopt otherwise and when out of range.
inline std::optional<double> ReadDouble(std::u16string_view text) {
    if (!text.empty() && text[0] == u'+') {
        text.remove_prefix(1);
        if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::string ascii;
    ascii.reserve(text.size());
    for (const char16_t unit : text) {
        if (unit >= 0x80) return std::nullopt;
        ascii.push_back(static_cast<char>(unit));
    }
#if defined(__cpp_lib_to_chars)
    double value = 0;
    const char* end = ascii.data() + ascii.size();
    const std::from_chars_result read = std::from_chars(ascii.data(), end, value);
    if (read.ec != std::errc() || read.ptr != end) return std::nullopt;
    return value;
#else
    return ReadDoubleInCLocale(ascii);
#endif
}

inline bool AsciiEqualIgnoringCase(std::u16string_view text, std::u16string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
        if (unit != lower[i]) return false;
    }
    return true;
}

// true/false, 1/0, yes/no in any ASCII case; nullopt for anything else.
inline std::optional<bool> ReadBool(std::u16string_view text) {
    for (std::u16string_view yes : {u"true", u"1", u"yes"}) {
        if (AsciiEqualIgnoringCase(text, yes)) return true;
    }
    for (std::u16string_view no : {u"false", u"0", u"no"}) {
        if (AsciiEqualIgnoringCase(text, no)) return false;
    }
    return std::nullopt;
}

// The number as text: "true" / "false" for a bool, decimal digits for an
// integer, the shortest form that reads back exactly for a floating type.
template <class T>
std::u16string WriteNumber(T value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? u"true" : u"false";
    } else {
        char digits[128];
        const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
        if (written.ec != std::errc()) return std::u16string();
        return std::u16string(digits, written.ptr);
    }
}

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_NUMBER_TEXT_HPP
