#include "wide_units.h"

namespace rzxml {

size_t CountUnits(const WideChar* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

bool MeasureUnits(const WideChar* text, int32_t* length) {
    size_t n = 0;
    if (text != nullptr) {
        while (text[n] != 0) {
            if (n == kMaxUnits) return false;
            ++n;
        }
    }
    *length = static_cast<int32_t>(n);
    return true;
}

}  // namespace rzxml
