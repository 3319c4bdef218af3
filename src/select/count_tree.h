// A Fenwick tree of counts over slots 0 .. size - 1, in cells that the
// caller provides (size + 1 of them), so one scratch block can hold several.
#ifndef RZXML_SELECT_COUNT_TREE_H
#define RZXML_SELECT_COUNT_TREE_H

#include <stdint.h>
#include <string.h>

namespace rzxml {

class CountTree {
public:
    // Every slot starts at zero.
    CountTree(int32_t* cells, int32_t size) : cells_(cells), size_(size) {
        memset(cells_, 0, static_cast<size_t>(size_ + 1) * sizeof(int32_t));
    }

    // Every slot holds one: each cell covers as many slots as its lowest bit.
    void FillWithOnes() {
        for (int32_t i = 1; i <= size_; ++i) cells_[i] = i & -i;
    }

    void Add(int32_t slot, int32_t delta) {
        for (int32_t i = slot + 1; i <= size_; i += i & -i) cells_[i] += delta;
    }

    // The sum of slots 0 .. slot; 0 when slot is negative.
    int32_t CountThrough(int32_t slot) const {
        int32_t sum = 0;
        for (int32_t i = slot + 1; i > 0; i -= i & -i) sum += cells_[i];
        return sum;
    }

    // The slot that holds the nth one (counted from 0) when every slot holds
    // 0 or 1, which then holds 0. nth must be below the total.
    int32_t TakeNth(int32_t nth) {
        int32_t at = 0;
        int32_t rest = nth + 1;
        for (int32_t step = HighestBit(size_); step > 0; step >>= 1) {
            if (at + step <= size_ && cells_[at + step] < rest) {
                at += step;
                rest -= cells_[at];
            }
        }
        Add(at, -1);
        return at;
    }

private:
    static int32_t HighestBit(int32_t n) {
        int32_t bit = 1;
        while (bit <= n / 2) bit <<= 1;
        return n > 0 ? bit : 0;
    }

    int32_t* cells_;
    int32_t size_;
};

}  // namespace rzxml

#endif
