// Scanning and entity decoding for the parser, and the writer's escaping
// and output cursor (EscapeText, AppendUnits; the references it writes are
// in escape_units.h). White space and the units that end a name are the
// syntax table's (rzxml/syntax.hpp), which the C++ layer and the tool read
// too; the entity set is fixed here.
#ifndef RZXML_MARKUP_TEXT_SCAN_H
#define RZXML_MARKUP_TEXT_SCAN_H

#include <stdint.h>

#include "model/length_limits.h"
#include "rzxml.h"
#include "rzxml/syntax.hpp"

namespace rzxml {

using syntax::InUnitSet;
using syntax::IsNameDelimiter;
using syntax::IsWhiteSpace;
using syntax::kNameDelimiterBits;
using syntax::kWhiteSpaceBits;
using syntax::UnitBit;

// Room DecodeEntity needs in its output: one unit and a terminator.
constexpr int32_t kDecodedRoom = 2;

// text[*position] is an "&". Writes the unit the reference stands for (a
// terminated string of at most one unit, empty for a character reference
// to 0) and leaves *position on its ";". When the "&" begins no reference
// the output is "&" and *position stays. Looks at most ten units ahead and
// never past the text's terminator; the caller's end bound is not consulted.
void DecodeEntity(const WideChar* text, int32_t* position, WideChar* output);

// Length of source[0 .. count) with "&", "<", ">", '"' and "'" replaced by
// their references; 0 for a count of 0 or less. With an output it also
// writes that text at output[*position] and advances *position (no
// terminator). The result saturates at kMaxOutputPosition, and writing
// never moves the position beyond it.
int32_t EscapeText(const WideChar* source, int32_t count, WideChar* output, int32_t* position);

// Moves *position to the first name delimiter or to end. True when it
// stopped on a delimiter before end; false when it reached end (or started
// at or past it).
inline bool ScanName(const WideChar* text, int32_t* position, int32_t end) {
    int32_t p = *position;
    while (p < end && !IsNameDelimiter(text[p])) ++p;
    *position = p;
    return p < end;
}

// Moves *position over white space, stopping before end.
inline void SkipWhiteSpace(const WideChar* text, int32_t* position, int32_t end) {
    int32_t p = *position;
    while (p < end && IsWhiteSpace(text[p])) ++p;
    *position = p;
}

// Drops white space from the end of buffer[0 .. length), writes a
// terminator at the new length and returns it.
int32_t TrimTrailingWhiteSpace(WideChar* buffer, int32_t length);

// Copies count units to output[*position] and advances *position; a count
// of 0 or less copies nothing. Stops at kMaxOutputPosition.
void AppendUnits(WideChar* output, int32_t* position, const WideChar* source, int32_t count);

}  // namespace rzxml

#endif
