/*
 * Replaces, resizes and frees the model's strings, each held by a pointer one unit past the start
 * of its block. Assignment measures the text first, then leaves the copy to AssignUnits. Resizing
 * branches on the back unit: a string alone in its page may move, so callers must go on with the
 * returned pointer.
 */
#include "storage.h"

#include <stdlib.h>
#include <string.h>

#include "wide_units.h"

namespace rzxml {

bool AssignString(WideChar** slot, int32_t* length, const WideChar* text, PageBuilder* builder) {
    if (text == nullptr) {
        ReleaseString(slot, length);
        return true;
    }
    int32_t count = 0;
    // Strings are measured a line at a time where no memory checker watches.
    const bool quick = builder != nullptr ? !builder->PoisoningActive() : !PoisoningActive();
    if (!MeasureUnits(text, &count, quick)) return false;
    // The copy is made before the old string is freed, so text may point into *slot itself.
    return AssignUnits(slot, length, text, count, builder);
}

WideChar* GrowString(WideChar* text, int32_t kept, int32_t count) {
    if (count < 0 || static_cast<size_t>(count) > kMaxUnits) return nullptr;
    const size_t bytes = StringBlockBytes(static_cast<size_t>(count));
    if (BackOffset(text) == kLoneOffset) {
        void* moved = ResizeLoneBlock(text - 1, bytes);
        return moved == nullptr ? nullptr : static_cast<WideChar*>(moved) + 1;
    }
    WideChar* grown = NewStringUnits(nullptr, count);
    if (grown == nullptr) return nullptr;
    // Copied up to the terminator at most: the length member that gave
    // kept is public and may say more than the string holds.
    size_t n = 0;
    const size_t want = kept < 0 ? 0 : static_cast<size_t>(kept);
    while (n < want && text[n] != 0) ++n;
    memcpy(grown, text, n * sizeof(WideChar));
    // With kept 5 and a string of 3 units, n stops at 3 and units 3 and 4 become zero.
    for (size_t i = n; i < want; ++i) grown[i] = 0;
    FreeString(text);
    return grown;
}

WideChar* ShrinkString(WideChar* text, int32_t count, int32_t fewer, PageBuilder* builder) {
    if (fewer >= count || fewer < 0) return text;
    // Going from 10 units to 3 takes the block from 24 bytes to 10.
    const size_t bytes = StringBlockBytes(static_cast<size_t>(count));
    const size_t fewerBytes = StringBlockBytes(static_cast<size_t>(fewer));
    if (BackOffset(text) == kLoneOffset) {
        void* moved = ResizeLoneBlock(text - 1, fewerBytes);
        return moved == nullptr ? text : static_cast<WideChar*>(moved) + 1;
    }
    if (builder != nullptr) builder->Shrink(text - 1, bytes, fewerBytes);
    return text;
}

void FreeString(WideChar* text) {
    if (text == nullptr) return;
    Reclaimer reclaimer;
    FreeString(text, reclaimer);
}

void ReleaseString(WideChar** slot, int32_t* length) {
    FreeString(*slot);
    *slot = nullptr;
    *length = 0;
}

void* ResizeHeapBlock(void* block, size_t bytes) {
    // What realloc does with size 0 varies between C libraries, so it is settled here; this null
    // is no failure.
    if (bytes == 0) {
        free(block);
        return nullptr;
    }
    return realloc(block, bytes);
}

}  // namespace rzxml
