/*
 * Appends plain or escaped text at a position the caller owns, without a terminator. Escaping
 * takes a direct path when the worst case fits below kMaxOutputPosition; otherwise it goes piece
 * by piece through the clamped copy, which stops at that limit.
 */
#include "text_output.h"

#include <string.h>

#include "escape_units.h"

namespace rzxml {

namespace {

int32_t MeasureEscaped(const WideChar* source, int32_t count) {
    const int64_t total = EscapedLength(source, count);
    return total > kMaxOutputPosition ? kMaxOutputPosition : static_cast<int32_t>(total);
}

}  // namespace

int32_t EscapeText(const WideChar* source, int32_t count, WideChar* output, int32_t* position) {
    if (count <= 0) return 0;
    // Without an output or a position this only measures, and nothing is written.
    if (output == nullptr || position == nullptr) return MeasureEscaped(source, count);
    // No reference is longer than six units.
    if (static_cast<int64_t>(*position) + static_cast<int64_t>(count) * 6 > kMaxOutputPosition) {
        // Near the largest position: every piece goes through the clamped copy.
        for (int32_t i = 0; i < count; ++i) {
            // A unit with no reference is copied as itself, one unit long.
            int32_t length = 1;
            const WideChar* reference = ReferenceFor(source[i], &length);
            AppendUnits(output, position, reference == nullptr ? source + i : reference, length);
        }
        // The result is the whole escaped length, even when the copies above were cut short, so it
        // can exceed the distance *position moved.
        return MeasureEscaped(source, count);
    }
    WideChar* const start = output + *position;
    const int32_t written = static_cast<int32_t>(PutEscaped(start, source, count) - start);
    *position += written;
    return written;
}

void AppendUnits(WideChar* output, int32_t* position, const WideChar* source, int32_t count) {
    // Taken in 64 bits; at the limit room is 0, so count drops to 0 and nothing is copied.
    int64_t room = static_cast<int64_t>(kMaxOutputPosition) - *position;
    if (count > room) count = static_cast<int32_t>(room);
    if (count <= 0) return;
    memcpy(output + *position, source, static_cast<size_t>(count) * sizeof(WideChar));
    *position += count;
}

}  // namespace rzxml
