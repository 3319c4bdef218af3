// Numbers in UTF-16 text: reading the digits of a character reference and
// writing an outline's depth. The C library's routines work on char or
// wchar_t, which is not char16_t here, so these are the library's own,
// with fixed semantics and no locale.
#ifndef RZXML_MARKUP_NUMBER_UNITS_H
#define RZXML_MARKUP_NUMBER_UNITS_H

#include <stdint.h>

#include "rzxml.h"

namespace rzxml {

// Unsigned base-16 conversion of at most count units (stopping earlier at
// a terminator): leading white space (space, tab, line feed, vertical tab,
// form feed, carriage return), an optional "+" or "-", an optional "0x" or
// "0X" prefix, then hexadecimal digits up to the first unit that is not
// one. No digit gives 0; a "-" negates the number modulo 2^32; a number
// that does not fit 32 bits gives 0xFFFFFFFF, sign or not.
uint32_t ConvertBase16(const WideChar* units, int32_t count);

// Writes value in decimal digits (no sign, no leading zeros, no
// terminator) and returns their number, at most 20.
int32_t FormatDecimal(uint64_t value, WideChar* output);

}  // namespace rzxml

#endif
