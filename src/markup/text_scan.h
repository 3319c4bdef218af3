// Scanning, entity decoding and escaping shared by the parser and the
// writer. These fix the library's white space, the units that end a name
// and its entity set; nothing else defines them.
#ifndef RZXML_MARKUP_TEXT_SCAN_H
#define RZXML_MARKUP_TEXT_SCAN_H

#include <stdint.h>

#include "rzxml.h"

namespace rzxml {

// The furthest an output cursor ever moves: writers stop there rather than
// overflow a 32-bit position, and measures saturate there.
constexpr int32_t kMaxOutputPosition = INT32_MAX;

// The longest stretch of text the readers take: below INT32_MAX by enough
// that no position, look-ahead or reference's ";" can overflow.
constexpr int32_t kMaxReadLength = INT32_MAX - 16;

// Space, tab, line feed and carriage return; nothing else.
inline bool IsWhiteSpace(WideChar unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r';
}

// White space, "=", ";", ">", "/", the apostrophe and the quotation mark.
inline bool IsNameDelimiter(WideChar unit) {
    switch (unit) {
        case u' ': case u'\t': case u'\n': case u'\r':
        case u'=': case u';': case u'>': case u'/': case u'\'': case u'"':
            return true;
        default:
            return false;
    }
}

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
bool ScanName(const WideChar* text, int32_t* position, int32_t end);

// Moves *position over white space, stopping before end.
void SkipWhiteSpace(const WideChar* text, int32_t* position, int32_t end);

// Drops white space from the end of buffer[0 .. length), writes a
// terminator at the new length and returns it.
int32_t TrimTrailingWhiteSpace(WideChar* buffer, int32_t length);

// Copies count units to output[*position] and advances *position; a count
// of 0 or less copies nothing. Stops at kMaxOutputPosition.
void AppendUnits(WideChar* output, int32_t* position, const WideChar* source, int32_t count);

}  // namespace rzxml

#endif
