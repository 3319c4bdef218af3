// Numbers in UTF-16 text: reading the digits of a character reference and
// writing an outline's depth. The C library's routines work on char or
// wchar_t, which is not char16_t here, so these are the library's own,
// with fixed semantics and no locale.
#ifndef RZXML_MARKUP_NUMBER_UNITS_H
#define RZXML_MARKUP_NUMBER_UNITS_H

#include <stdint.h>

#include "rzxml.h"

namespace rzxml {

// The reader's base-16 conversion (rzxml/syntax.hpp) of at most count
// units, stopping earlier at a terminator. Out of line, so that the rare
// references that need it stay out of the parsers' inlined fast paths.
uint32_t ConvertBase16(const WideChar* units, int32_t count);

// Writes value in decimal digits (no sign, no leading zeros, no
// terminator) and returns their number, at most 20.
int32_t FormatDecimal(uint64_t value, WideChar* output);

}  // namespace rzxml

#endif
