#include "storage.h"

#include <stdlib.h>
#include <string.h>

namespace rzxml {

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

WideChar* CopyUnits(const WideChar* units, int32_t count) {
    if (count < 0) return nullptr;
    size_t n = static_cast<size_t>(count);
    WideChar* copy = static_cast<WideChar*>(malloc((n + 1) * sizeof(WideChar)));
    if (copy == nullptr) return nullptr;
    if (n != 0) memcpy(copy, units, n * sizeof(WideChar));
    copy[n] = 0;
    return copy;
}

bool AssignUnits(WideChar** slot, int32_t* length, const WideChar* units, int32_t count) {
    WideChar* copy = CopyUnits(units, count);
    if (copy == nullptr) return false;
    free(*slot);
    *slot = copy;
    *length = count;
    return true;
}

bool AssignString(WideChar** slot, int32_t* length, const WideChar* text) {
    if (text == nullptr) {
        ReleaseString(slot, length);
        return true;
    }
    int32_t count = 0;
    if (!MeasureUnits(text, &count)) return false;
    return AssignUnits(slot, length, text, count);
}

void ReleaseString(WideChar** slot, int32_t* length) {
    free(*slot);
    *slot = nullptr;
    *length = 0;
}

void* ResizeBlock(void* block, size_t bytes) {
    if (bytes == 0) {
        free(block);
        return nullptr;
    }
    return realloc(block, bytes);
}

}  // namespace rzxml
