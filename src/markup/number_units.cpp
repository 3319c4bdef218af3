#include "number_units.h"

#include <stddef.h>

#include "rzxml/syntax.hpp"

namespace rzxml {

uint32_t ConvertBase16(const WideChar* units, int32_t count) {
    return syntax::ConvertBase16(syntax::Units{units, static_cast<size_t>(count)});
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
