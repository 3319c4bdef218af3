// Scanning and entity decoding for the parsers: names, white space, the
// end of a text, references. White space and the units that end a name are
// the syntax table's (rzxml/syntax.hpp), which the C++ layer and the tool
// read too; the entity set is fixed here, and the references the writer
// puts in its place are in escape_units.h (writing: text_output.h).
#ifndef RZXML_MARKUP_TEXT_SCAN_H
#define RZXML_MARKUP_TEXT_SCAN_H

#include <stdint.h>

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
// The same, the plain way: the reference DecodeEntity is held to
// (tests/markup/text_scan_test.cpp and the scan fuzz target compare them).
void DecodeEntityPlain(const WideChar* text, int32_t* position, WideChar* output);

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

}  // namespace rzxml

#endif
