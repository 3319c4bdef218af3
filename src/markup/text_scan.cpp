/*
 * Trims a text in place, scanning back from its end.
 */
#include "text_scan.h"

namespace rzxml {

int32_t TrimTrailingWhiteSpace(WideChar* buffer, int32_t length) {
    while (length > 0 && IsWhiteSpace(buffer[length - 1])) --length;
    if (length < 0) length = 0;
    // With nothing trimmed this writes at buffer[length], so that unit must exist.
    buffer[length] = 0;
    return length;
}

}  // namespace rzxml
