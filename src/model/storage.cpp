#include "storage.h"

#include <stdlib.h>
#include <string.h>

namespace rzxml {

namespace {

// A string's block: the back unit, the units, the terminator.
size_t StringBlockBytes(size_t units) { return (units + 2) * sizeof(WideChar); }

// The back unit holds the block's offset into its page in 2-byte steps;
// pages are small enough for that to fit (page_store.h).
uint32_t BackOffset(const WideChar* text) { return static_cast<uint32_t>(text[-1]) * 2; }

size_t StoredUnits(const WideChar* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

}  // namespace

bool MeasureUnits(const WideChar* text, int32_t* length) {
    size_t n = 0;
    if (text != nullptr) {
        while (text[n] != 0) {
            if (n == kMaxUnits) return false;
            ++n;
        }
    }
    *length = static_cast<int32_t>(n);
    return true;
}

WideChar* NewStringUnits(PageBuilder* builder, int32_t count) {
    if (count < 0 || static_cast<size_t>(count) > kMaxUnits) return nullptr;
    uint32_t offset = 0;
    void* block = TakeBlock(builder, StringBlockBytes(static_cast<size_t>(count)), alignof(WideChar),
                            &offset);
    if (block == nullptr) return nullptr;
    WideChar* units = static_cast<WideChar*>(block);
    units[0] = static_cast<WideChar>(offset / 2);
    return units + 1;
}

WideChar* CopyUnits(const WideChar* units, int32_t count, PageBuilder* builder) {
    WideChar* copy = NewStringUnits(builder, count);
    if (copy == nullptr) return nullptr;
    size_t n = static_cast<size_t>(count);
    if (n != 0) memcpy(copy, units, n * sizeof(WideChar));
    copy[n] = 0;
    return copy;
}

bool AssignUnits(WideChar** slot, int32_t* length, const WideChar* units, int32_t count,
                 PageBuilder* builder) {
    WideChar* copy = CopyUnits(units, count, builder);
    if (copy == nullptr) return false;
    FreeString(*slot);
    *slot = copy;
    *length = count;
    return true;
}

bool AssignString(WideChar** slot, int32_t* length, const WideChar* text, PageBuilder* builder) {
    if (text == nullptr) {
        ReleaseString(slot, length);
        return true;
    }
    int32_t count = 0;
    if (!MeasureUnits(text, &count)) return false;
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
    for (size_t i = n; i < want; ++i) grown[i] = 0;
    FreeString(text);
    return grown;
}

WideChar* ShrinkString(WideChar* text, int32_t count, int32_t fewer, PageBuilder* builder) {
    if (fewer >= count || fewer < 0) return text;
    const size_t bytes = StringBlockBytes(static_cast<size_t>(count));
    const size_t fewerBytes = StringBlockBytes(static_cast<size_t>(fewer));
    if (BackOffset(text) == kLoneOffset) {
        void* moved = ResizeLoneBlock(text - 1, fewerBytes);
        return moved == nullptr ? text : static_cast<WideChar*>(moved) + 1;
    }
    if (builder != nullptr) builder->Shrink(text - 1, bytes, fewerBytes);
    return text;
}

void FreeString(WideChar* text, Reclaimer& reclaimer) {
    if (text == nullptr) return;
    reclaimer.Drop(text - 1, BackOffset(text),
                   reclaimer.Measures() ? StringBlockBytes(StoredUnits(text)) : 0);
}

void FreeString(WideChar* text) {
    Reclaimer reclaimer;
    FreeString(text, reclaimer);
}

void ReleaseString(WideChar** slot, int32_t* length, Reclaimer& reclaimer) {
    FreeString(*slot, reclaimer);
    *slot = nullptr;
    *length = 0;
}

void ReleaseString(WideChar** slot, int32_t* length) {
    Reclaimer reclaimer;
    ReleaseString(slot, length, reclaimer);
}

void* ResizeBlock(void* block, size_t bytes) {
    if (bytes == 0) {
        free(block);
        return nullptr;
    }
    return realloc(block, bytes);
}

}  // namespace rzxml
