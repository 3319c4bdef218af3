#include "live_blocks.h"

#include <stddef.h>
#include <stdint.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include <atomic>

namespace {

// One bit per 8-byte granule of the address space, set while the block
// starting there is live: blocks are at least 8-byte aligned, so two live
// blocks never share a bit. Allocations that follow one another land on
// neighbouring bits, which keeps a tree of a million nodes cheap to follow,
// and every update is a single atomic operation, so threads need no lock.
//
// Two levels, made on first touch: a directory of 2^21 leaves, each leaf
// 2^24 bits covering 128 MiB. Both come from the system (mmap, VirtualAlloc),
// so untouched parts cost no memory and nothing here goes through the
// allocator being watched.
constexpr int kAddressBits = 48;
constexpr int kGranuleBits = 3;
constexpr int kLeafBits = 24;
constexpr size_t kLeaves = size_t{1} << (kAddressBits - kGranuleBits - kLeafBits);
constexpr size_t kWordsPerLeaf = (size_t{1} << kLeafBits) / 64;

using Word = std::atomic<uint64_t>;
using Leaf = Word*;

// Zeroed pages straight from the system; untouched ones cost no memory.
#if defined(_WIN32)
void* MapZeroed(size_t bytes) { return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }
void Unmap(void* memory, size_t) { VirtualFree(memory, 0, MEM_RELEASE); }
#else
void* MapZeroed(size_t bytes) {
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}
void Unmap(void* memory, size_t bytes) { munmap(memory, bytes); }
#endif

// Installs a fresh zeroed block in slot unless another thread got there
// first; returns what the slot then holds (null if memory ran out).
template <class T>
T* Install(std::atomic<T*>& slot, size_t bytes) {
    T* present = slot.load(std::memory_order_acquire);
    if (present != nullptr) return present;
    T* fresh = static_cast<T*>(MapZeroed(bytes));
    if (fresh == nullptr) return nullptr;
    if (slot.compare_exchange_strong(present, fresh, std::memory_order_acq_rel)) return fresh;
    Unmap(fresh, bytes);
    return present;
}

// Constant-initialised, so it works before any constructor runs and while
// destructors run at exit.
std::atomic<std::atomic<Leaf>*> directory{nullptr};
std::atomic<int64_t> live{0};

// The word and bit for a block; null when the address is out of range or
// (creating) memory for the map ran out, in which case the block is simply
// not counted.
Word* Locate(void* block, bool create, uint64_t* bit) {
    uintptr_t granule = reinterpret_cast<uintptr_t>(block) >> kGranuleBits;
    size_t leafIndex = granule >> kLeafBits;
    if (leafIndex >= kLeaves) return nullptr;
    std::atomic<Leaf>* leaves =
        create ? Install(directory, kLeaves * sizeof(std::atomic<Leaf>)) : directory.load(std::memory_order_acquire);
    if (leaves == nullptr) return nullptr;
    Leaf leaf = create ? Install(leaves[leafIndex], kWordsPerLeaf * sizeof(Word))
                       : leaves[leafIndex].load(std::memory_order_acquire);
    if (leaf == nullptr) return nullptr;
    size_t inLeaf = granule & ((size_t{1} << kLeafBits) - 1);
    *bit = uint64_t{1} << (inLeaf % 64);
    return &leaf[inLeaf / 64];
}

}  // namespace

namespace rzxml_test {

void TrackBlock(void* block) {
    if (block == nullptr) return;
    uint64_t bit = 0;
    Word* word = Locate(block, true, &bit);
    // A bit already set was left by a block released where the wrappers do
    // not reach; the new block takes it over.
    if (word != nullptr && (word->fetch_or(bit, std::memory_order_relaxed) & bit) == 0) {
        live.fetch_add(1, std::memory_order_relaxed);
    }
}

bool ForgetBlock(void* block) {
    if (block == nullptr) return false;
    uint64_t bit = 0;
    Word* word = Locate(block, false, &bit);
    if (word == nullptr || (word->fetch_and(~bit, std::memory_order_relaxed) & bit) == 0) return false;
    live.fetch_sub(1, std::memory_order_relaxed);
    return true;
}

int64_t LiveBlocks() { return live.load(std::memory_order_relaxed); }

}  // namespace rzxml_test
