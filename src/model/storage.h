// Ownership of the strings and arrays behind the model's public members.
// Every class goes through these routines, so how text is stored can change
// in one place. Strings are malloc'd at their exact size plus a terminator.
#ifndef RZXML_MODEL_STORAGE_H
#define RZXML_MODEL_STORAGE_H

#include <stddef.h>
#include <stdint.h>

#include "rzxml.h"

namespace rzxml {

// Longest string the model stores: its length must fit a 32-bit member.
constexpr size_t kMaxUnits = 0x7FFFFFFE;

// Units before the terminator; 0 for null. Reports false when the text is
// longer than kMaxUnits (such a text cannot be stored).
bool MeasureUnits(const WideChar* text, int32_t* length);

// A fresh terminated copy of count units, or null when memory runs out.
WideChar* CopyUnits(const WideChar* units, int32_t count);

// Replaces *slot (with *length) by a copy of text; null text clears both.
// On failure (no memory, or a text too long) everything stays as it was.
bool AssignString(WideChar** slot, int32_t* length, const WideChar* text);

// The same from counted units (no terminator needed in units).
bool AssignUnits(WideChar** slot, int32_t* length, const WideChar* units, int32_t count);

// Frees *slot and leaves it null with *length 0.
void ReleaseString(WideChar** slot, int32_t* length);

// Grows or shrinks a malloc'd block; on failure the old block stays valid
// and null is returned. A size of 0 frees the block and returns null.
void* ResizeBlock(void* block, size_t bytes);

}  // namespace rzxml

#endif
