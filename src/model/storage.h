// Ownership of the strings and arrays behind the model's public members.
// Every class goes through these routines, and they through the pages of
// page_store.h, so how text is stored is this file's business alone.
//
// A string is its units and a terminator, exactly; the 16-bit unit in
// front of it (not part of the string) leads back to its page. Routines
// that take a PageBuilder carve from it (a parse or a copy); without one
// (null) each string gets a page of its own.
#ifndef RZXML_MODEL_STORAGE_H
#define RZXML_MODEL_STORAGE_H

#include <stddef.h>
#include <stdint.h>

#include "page_store.h"
#include "rzxml.h"

namespace rzxml {

// Longest string the model stores: its length must fit a 32-bit member.
constexpr size_t kMaxUnits = 0x7FFFFFFE;

// Units before the terminator; 0 for null. Reports false when the text is
// longer than kMaxUnits (such a text cannot be stored).
bool MeasureUnits(const WideChar* text, int32_t* length);

// Room for a string of count units and its terminator (not written), or
// null when memory runs out or count is negative or too large.
WideChar* NewStringUnits(PageBuilder* builder, int32_t count);

// A fresh terminated copy of count units, or null when memory runs out.
WideChar* CopyUnits(const WideChar* units, int32_t count, PageBuilder* builder = nullptr);

// Replaces *slot (with *length) by a copy of text; null text clears both.
// On failure (no memory, or a text too long) everything stays as it was.
bool AssignString(WideChar** slot, int32_t* length, const WideChar* text,
                  PageBuilder* builder = nullptr);

// The same from counted units (no terminator needed in units).
bool AssignUnits(WideChar** slot, int32_t* length, const WideChar* units, int32_t count,
                 PageBuilder* builder = nullptr);

// A string of count units (not terminated yet) whose first kept units are
// those of text, a string made here: text itself resized when it has a
// page of its own, otherwise a new string with a page of its own, and
// text is freed. Null, with text as it was, when memory runs out. For
// strings that grow more than once: the second time on, they grow where
// they are.
WideChar* GrowString(WideChar* text, int32_t kept, int32_t count);

// Gives back the end of a string made here that holds count units and is
// to keep only fewer (a terminator included): text itself, or where it
// moved. builder is the one that made it, if any.
WideChar* ShrinkString(WideChar* text, int32_t count, int32_t fewer, PageBuilder* builder);

// Frees a string made here; null is a no-op.
void FreeString(WideChar* text);
// The same through a reclaimer, for releasing many blocks at once.
void FreeString(WideChar* text, Reclaimer& reclaimer);

// Frees *slot and leaves it null with *length 0.
void ReleaseString(WideChar** slot, int32_t* length);
void ReleaseString(WideChar** slot, int32_t* length, Reclaimer& reclaimer);

// Grows or shrinks a malloc'd block (the result list's array); on failure
// the old block stays valid and null is returned. A size of 0 frees the
// block and returns null.
void* ResizeBlock(void* block, size_t bytes);

}  // namespace rzxml

#endif
