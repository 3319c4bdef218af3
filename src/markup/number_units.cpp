#include "number_units.h"

namespace rzxml {

int32_t FormatDecimal(uint64_t value, WideChar* output) {
    WideChar digits[20];
    int32_t n = 0;
    do {
        digits[n++] = static_cast<WideChar>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int32_t i = 0; i < n; ++i) output[i] = digits[n - 1 - i];
    return n;
}

}  // namespace rzxml
