/*
 * Converts between UTF-16 digits and integers without a locale or a terminator of its own. Reading
 * goes left to right through space, sign, prefix and digits, and clamps on overflow; writing
 * collects digits backwards and then reverses them.
 */
#include "number_units.h"

namespace rzxml {

namespace {

bool IsConversionSpace(WideChar unit) { return unit == u' ' || (unit >= u'\t' && unit <= u'\r'); }

// The digit's value, or -1.
int HexDigit(WideChar unit) {
    if (unit >= u'0' && unit <= u'9') return unit - u'0';
    if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
    return -1;
}

}  // namespace

uint32_t ConvertBase16(const WideChar* units, int32_t count) {
    int32_t i = 0;
    // Reads past count come back as 0, which is no sign, prefix or digit, so looking ahead needs
    // no bounds check.
    auto at = [units, count](int32_t k) -> WideChar { return k < count ? units[k] : 0; };
    while (i < count && units[i] != 0 && IsConversionSpace(units[i])) ++i;
    bool negative = false;
    if (at(i) == u'+' || at(i) == u'-') {
        negative = at(i) == u'-';
        ++i;
    }
    // The prefix counts only when a digit follows; "0x" alone reads as 0.
    if (at(i) == u'0' && (at(i + 1) == u'x' || at(i + 1) == u'X') && HexDigit(at(i + 2)) >= 0) i += 2;
    uint64_t number = 0;
    bool overflow = false;
    for (int digit; (digit = HexDigit(at(i))) >= 0; ++i) {
        number = number * 16 + static_cast<uint64_t>(digit);
        if (number > 0xFFFFFFFFu) {
            overflow = true;
            // Clamping keeps the next multiplication by 16 within 64 bits, however many digits
            // follow.
            number = 0xFFFFFFFFu;
        }
    }
    if (overflow) return 0xFFFFFFFFu;
    uint32_t result = static_cast<uint32_t>(number);
    // Negation wraps: "-1" gives 0xFFFFFFFF.
    return negative ? static_cast<uint32_t>(0u - result) : result;
}

int32_t FormatDecimal(uint64_t value, WideChar* output) {
    WideChar digits[20];
    int32_t n = 0;
    // The body runs once even for 0, which yields one digit.
    do {
        digits[n++] = static_cast<WideChar>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int32_t i = 0; i < n; ++i) output[i] = digits[n - 1 - i];
    return n;
}

}  // namespace rzxml
