// Scanning and entity decoding for the parsers: names, white space, the
// end of a text, references. White space and the units that end a name are
// the syntax table's (rzxml/syntax.hpp), which the C++ layer's checker and
// scans read too; the entity set is fixed here, and the references the writer
// puts in its place are in escape_units.h (writing: text_output.h).
#ifndef RZXML_MARKUP_TEXT_SCAN_H
#define RZXML_MARKUP_TEXT_SCAN_H

#include <stdint.h>

#include "rzxml.h"
#include "number_units.h"
#include "rzxml/syntax.hpp"

namespace rzxml {

using syntax::HexDigitValue;
using syntax::InUnitSet;
using syntax::IsNameDelimiter;
using syntax::IsWhiteSpace;
using syntax::kNameDelimiterBits;
using syntax::kWhiteSpaceBits;
using syntax::UnitBit;

// Room DecodeEntity needs in its output: one unit and a terminator.
constexpr int32_t kDecodedRoom = 2;

// Longest name between "&" and ";" that can still be a reference.
constexpr int32_t kMaxEntityName = static_cast<int32_t>(syntax::kMaxReferenceName);

// text[*position] is an "&". Writes the unit the reference stands for (a
// terminated string of at most one unit, empty for a character reference
// to 0) and leaves *position on its ";". When the "&" begins no reference
// the output is "&" and *position stays. Looks at most ten units ahead and
// never past the text's terminator; the caller's end bound is not consulted.
//
// A named reference is told by its first units, which are compared only
// as far as they match, so nothing past a terminator is read; only a
// character reference is measured up to its ";".
inline void DecodeEntity(const WideChar* text, int32_t* position, WideChar* output) {
    const WideChar* name = text + *position + 1;
    output[1] = 0;
    int32_t length = 0;
    WideChar unit = u'&';
    switch (name[0]) {
        case u'a':
            if (name[1] == u'm' && name[2] == u'p' && name[3] == u';') {
                length = 3;
            } else if (name[1] == u'p' && name[2] == u'o' && name[3] == u's' && name[4] == u';') {
                length = 4;
                unit = u'\'';
            }
            break;
        case u'l':
        case u'g':
            if (name[1] == u't' && name[2] == u';') {
                length = 2;
                unit = name[0] == u'l' ? u'<' : u'>';
            }
            break;
        case u'q':
            if (name[1] == u'u' && name[2] == u'o' && name[3] == u't' && name[4] == u';') {
                length = 4;
                unit = u'"';
            }
            break;
        case u'#':
            if (name[1] == u'x') {
                // Digits alone up to the ";", as nearly every reference is
                // written, are their number; anything else goes through the
                // conversion's rules.
                uint32_t number = 0;
                int32_t digits = 2;
                for (int digit; digits <= kMaxEntityName && (digit = HexDigitValue(name[digits])) >= 0; ++digits) {
                    number = number * 16 + static_cast<uint32_t>(digit);
                }
                if (digits <= kMaxEntityName && name[digits] == u';') {
                    length = digits;
                    unit = static_cast<WideChar>(number & 0xFFFFu);
                    break;
                }
                while (length <= kMaxEntityName && name[length] != u';' && name[length] != 0) ++length;
                if (length > kMaxEntityName || name[length] != u';') {
                    length = 0;
                } else {
                    // Only the low 16 bits count: no surrogate pairs are made.
                    unit = static_cast<WideChar>(ConvertBase16(name + 2, length - 2) & 0xFFFFu);
                }
            }
            break;
        default: break;
    }
    output[0] = unit;
    *position += length == 0 ? 0 : length + 1;
}

// DecodeEntity is held to tests/support/decode_reference.h's
// DecodeEntityReference (text_scan_test.cpp and the scan fuzz target).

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
