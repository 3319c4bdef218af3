// The few 16-bit string routines the library needs. The C library's wide
// routines work on wchar_t, which is not char16_t here, so these are the
// library's own, with fixed semantics and no locale.
#ifndef RZXML_MARKUP_WIDE_STRING_H
#define RZXML_MARKUP_WIDE_STRING_H

#include <stddef.h>
#include <stdint.h>

#include "rzxml.h"

namespace rzxml {

// Units before the terminator.
size_t CountUnits(const WideChar* text);

// The first occurrence of unit in text, or null. Looking for 0 finds the
// terminator.
const WideChar* FindUnit(const WideChar* text, WideChar unit);

// The first occurrence of pattern in text, or null. An empty pattern is
// found at the start.
const WideChar* FindUnits(const WideChar* text, const WideChar* pattern);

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
