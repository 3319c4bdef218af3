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

#include "length_limits.h"
#include "page_store.h"
#include "rzxml.h"

namespace rzxml {

// A string's block: the back unit, the units, the terminator. The back
// unit holds the block's offset into its page in 2-byte steps; pages are
// small enough for that to fit (page_store.h).
inline size_t StringBlockBytes(size_t units) { return (units + 2) * sizeof(WideChar); }
inline uint32_t BackOffset(const WideChar* text) { return static_cast<uint32_t>(text[-1]) * 2; }

// The string whose block (StringBlockBytes of its units) is block, offset
// bytes into its page: its back unit is written, its units and terminator
// are not.
inline WideChar* PlaceString(void* block, uint32_t offset) {
    WideChar* units = static_cast<WideChar*>(block);
    units[0] = static_cast<WideChar>(offset / 2);
    return units + 1;
}

// Room for a string of count units and its terminator (not written), or
// null when memory runs out or count is negative or too large.
inline WideChar* NewStringUnits(PageBuilder* builder, int32_t count) {
    if (count < 0 || static_cast<size_t>(count) > kMaxUnits) return nullptr;
    uint32_t offset = 0;
    void* block = TakeBlock(builder, StringBlockBytes(static_cast<size_t>(count)), alignof(WideChar), &offset);
    if (block == nullptr) return nullptr;
    return PlaceString(block, offset);
}

// Copies n units to copy and terminates them there.
[[gnu::always_inline]] inline void FillUnits(WideChar* copy, const WideChar* units, size_t n) {
    // Names and short values, the most common strings, in two moves of a
    // fixed size that overlap in the middle: a call, or a loop over the
    // units, would cost more than the copy.
    char* to = reinterpret_cast<char*>(copy);
    const char* from = reinterpret_cast<const char*>(units);
    const size_t bytes = n * sizeof(WideChar);
    if (n > 16) {
        __builtin_memcpy(to, from, bytes);
    } else if (n > 8) {
        __builtin_memcpy(to, from, 16);
        __builtin_memcpy(to + bytes - 16, from + bytes - 16, 16);
    } else if (n >= 4) {
        __builtin_memcpy(to, from, 8);
        __builtin_memcpy(to + bytes - 8, from + bytes - 8, 8);
    } else if (n >= 2) {
        __builtin_memcpy(to, from, 4);
        __builtin_memcpy(to + bytes - 4, from + bytes - 4, 4);
    } else if (n == 1) {
        copy[0] = units[0];
    }
    copy[n] = 0;
}

// A fresh terminated copy of count units, or null when memory runs out.
inline WideChar* CopyUnits(const WideChar* units, int32_t count, PageBuilder* builder = nullptr) {
    WideChar* copy = NewStringUnits(builder, count);
    if (copy == nullptr) return nullptr;
    FillUnits(copy, units, static_cast<size_t>(count));
    return copy;
}

// Replaces *slot (with *length) by a copy of text; null text clears both.
// On failure (no memory, or a text too long) everything stays as it was.
bool AssignString(WideChar** slot, int32_t* length, const WideChar* text, PageBuilder* builder = nullptr);

// Frees a string made here; null is a no-op.
void FreeString(WideChar* text);

// The same from counted units (no terminator needed in units).
inline bool AssignUnits(WideChar** slot, int32_t* length, const WideChar* units, int32_t count,
                        PageBuilder* builder = nullptr) {
    WideChar* copy = CopyUnits(units, count, builder);
    if (copy == nullptr) return false;
    if (*slot != nullptr) FreeString(*slot);
    *slot = copy;
    *length = count;
    return true;
}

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

// The same through a reclaimer, for releasing many blocks at once.
inline void FreeString(WideChar* text, Reclaimer& reclaimer) {
    if (text == nullptr || reclaimer.DropInCurrentPage(text)) return;
    size_t bytes = 0;
    if (reclaimer.PoisoningActive()) {
        while (text[bytes] != 0) ++bytes;
        bytes = StringBlockBytes(bytes);
    }
    reclaimer.Drop(text - 1, BackOffset(text), bytes);
}

// Frees *slot and leaves it null with *length 0.
void ReleaseString(WideChar** slot, int32_t* length);
inline void ReleaseString(WideChar** slot, int32_t* length, Reclaimer& reclaimer) {
    FreeString(*slot, reclaimer);
    *slot = nullptr;
    *length = 0;
}

// Grows or shrinks a block of the standard allocator's own, outside every
// page (the result list's array, which grows in steps); on failure the old
// block stays valid and null is returned. A size of 0 frees the block and
// returns null.
void* ResizeHeapBlock(void* block, size_t bytes);

}  // namespace rzxml

#endif
