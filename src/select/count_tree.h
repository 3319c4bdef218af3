// Counting structures over slots 0 .. size - 1, in cells that the caller
// provides, so that one scratch block can hold several.
#ifndef RZXML_SELECT_COUNT_TREE_H
#define RZXML_SELECT_COUNT_TREE_H

#include <stdint.h>
#include <string.h>

namespace rzxml {

// A Fenwick tree of counts over the slots, in size + 1 cells.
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

// Counts per slot, with a Fenwick tree over blocks of 16 slots for the
// sums: an addition touches its slot and the small tree, and a sum reads
// the tree and at most one block of neighbouring slots, so the work stays
// near the slot instead of spreading over a tree of every slot.
class BlockedCounts {
public:
    static constexpr int32_t kBlockShift = 4;

    // counts has size slots; blockCells size / 16 + 2 cells. All start at 0.
    BlockedCounts(int32_t* counts, int32_t* blockCells, int32_t size)
        : counts_(counts), blocks_(blockCells, (size >> kBlockShift) + 1) {
        memset(counts_, 0, static_cast<size_t>(size) * sizeof(int32_t));
    }

    int32_t At(int32_t slot) const { return counts_[slot]; }

    void Increment(int32_t slot) {
        ++counts_[slot];
        blocks_.Add(slot >> kBlockShift, 1);
    }

    // The sum of slots 0 .. slot - 1.
    int32_t CountBelow(int32_t slot) const {
        int32_t block = slot >> kBlockShift;
        int32_t sum = blocks_.CountThrough(block - 1);
        for (int32_t i = block << kBlockShift; i < slot; ++i) sum += counts_[i];
        return sum;
    }

private:
    int32_t* counts_;
    CountTree blocks_;
};

}  // namespace rzxml

#endif
