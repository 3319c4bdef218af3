// Turns the fuzzer's bytes into the values a harness needs. Reading past
// the end yields zeros, so every input decodes to something.
#ifndef RZXML_FUZZ_FUZZ_INPUT_H
#define RZXML_FUZZ_FUZZ_INPUT_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "rzxml.h"

namespace rzxml_fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return offset_ >= size_; }
    size_t Remaining() const { return offset_ < size_ ? size_ - offset_ : 0; }

    uint8_t Byte() { return offset_ < size_ ? data_[offset_++] : 0; }

    uint16_t Word() {
        uint16_t low = Byte();
        return static_cast<uint16_t>(low | (Byte() << 8));
    }

    // One text unit. Bytes below 0xF0 stand for themselves, so ASCII markup
    // and dictionary tokens read as written; 0xF0 to 0xFF introduce a raw
    // 16-bit unit in the two bytes after them (surrogates, U+FFFF, NUL).
    WideChar Unit() {
        uint8_t b = Byte();
        if (b < 0xF0) return b;
        return static_cast<WideChar>(Word());
    }

    // Units up to (not including) stop or the end of the input.
    std::u16string UnitsUntil(WideChar stop) {
        std::u16string out;
        while (!Empty()) {
            WideChar u = Unit();
            if (u == stop) break;
            out.push_back(u);
        }
        return out;
    }

    std::u16string RestAsUnits() {
        std::u16string out;
        while (!Empty()) out.push_back(Unit());
        return out;
    }

    // A 32-bit index that is mostly small but reaches the edges: negative,
    // just past a count, and the extremes.
    int32_t Index() {
        uint8_t b = Byte();
        switch (b >> 5) {
            case 0:
            case 1:
            case 2:
            case 3: return b & 0x7F;
            case 4: return -1 - (b & 0x1F);
            case 5: return INT32_MAX - (b & 0x1F);
            case 6: return INT32_MIN + (b & 0x1F);
            default: {
                uint32_t raw = Word();
                raw |= static_cast<uint32_t>(Word()) << 16;
                return static_cast<int32_t>(raw);
            }
        }
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
};

// Units before the first NUL, the most a reader may be told to read.
inline int32_t UnitsBeforeNul(const std::u16string& s) {
    size_t n = s.find(u'\0');
    return static_cast<int32_t>(n == std::u16string::npos ? s.size() : n);
}

}  // namespace rzxml_fuzz

#endif
