// The writer's clamped slow paths on an output cursor (a buffer and a
// position the caller owns): escaped text and a verbatim copy, taken for a
// piece that could reach kMaxOutputPosition (markup_writer.h's
// MarkupCursor writes the rest straight). Both stop there rather than
// overflow a 32-bit position.
#ifndef RZXML_MARKUP_TEXT_OUTPUT_H
#define RZXML_MARKUP_TEXT_OUTPUT_H

#include <stdint.h>

#include "model/length_limits.h"
#include "rzxml.h"

namespace rzxml {

// Length of source[0 .. count) with "&", "<", ">", '"' and "'" replaced by
// their references; 0 for a count of 0 or less. With an output it also
// writes that text at output[*position] and advances *position (no
// terminator). The result saturates at kMaxOutputPosition, and writing
// never moves the position beyond it.
int32_t EscapeText(const WideChar* source, int32_t count, WideChar* output, int32_t* position);

// Copies count units to output[*position] and advances *position; a count
// of 0 or less copies nothing. Stops at kMaxOutputPosition.
void AppendUnits(WideChar* output, int32_t* position, const WideChar* source, int32_t count);

}  // namespace rzxml

#endif
