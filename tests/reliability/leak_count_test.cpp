// The live-block count that the leak check compares: it must rise for
// every block allocated through a wrapped routine and fall when the block
// goes back, or a leak would pass unseen (or a sound test fail).
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <thread>

#include "rzxml.h"
#include "support/failing_allocator.h"

namespace {

using rzxml_test::FailingAllocator;

// Keeps the compiler from pairing an allocation with its release and
// dropping both.
void* Escape(void* block) {
    // The empty asm takes the pointer as input and claims to touch memory, so the optimizer must
    // assume the block is used, though no instruction is emitted.
    asm volatile("" : : "g"(block) : "memory");
    return block;
}

// Plain function pointers suffice because the lambdas in kPairs capture nothing. Each release must
// match its allocate, since mixing families such as new[] and free is undefined.
struct AllocationPair {
    const char* name;
    void* (*allocate)();
    void (*release)(void*);
};

#if !defined(_WIN32)
// Fits posix_memalign to the allocate signature: it hands the block out through a parameter and
// reports failure by a nonzero result, which becomes null here.
void* AlignedByPosix() {
    void* block = nullptr;
    return posix_memalign(&block, 64, 100) == 0 ? block : nullptr;
}
#endif

const AllocationPair kPairs[] = {
    {"malloc, free", [] { return malloc(24); }, [](void* b) { free(b); }},
    {"calloc, free", [] { return calloc(3, 8); }, [](void* b) { free(b); }},
    {"realloc of null, realloc to 0", [] { return realloc(nullptr, 24); }, [](void* b) { Escape(realloc(b, 0)); }},
#if !defined(_WIN32)  // the C runtime there has neither
    {"aligned_alloc, free", [] { return aligned_alloc(64, 128); }, [](void* b) { free(b); }},
    {"posix_memalign, free", AlignedByPosix, [](void* b) { free(b); }},
#endif
    {"nothrow new, delete", [] { return static_cast<void*>(new (std::nothrow) int64_t(1)); },
     [](void* b) { delete static_cast<int64_t*>(b); }},
    {"nothrow new[], delete[]", [] { return static_cast<void*>(new (std::nothrow) char[40]); },
     [](void* b) { delete[] static_cast<char*>(b); }},
    {"aligned nothrow new, aligned delete", [] { return ::operator new (48, std::align_val_t{64}, std::nothrow); },
     [](void* b) { ::operator delete (b, std::align_val_t{64}); }},
    {"nothrow new, nothrow delete", [] { return ::operator new(16, std::nothrow); },
     [](void* b) { ::operator delete(b, std::nothrow); }},
};

TEST(LeakCount, EveryWrappedAllocationCountsUntilItsRelease) {
    for (const AllocationPair& pair : kPairs) {
        SCOPED_TRACE(pair.name);
        // Read after SCOPED_TRACE, so that whatever the trace itself allocates is already part of
        // the baseline.
        int64_t start = FailingAllocator::LiveBlocks();
        void* block = Escape(pair.allocate());
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(FailingAllocator::LiveBlocks(), start + 1);
        pair.release(block);
        EXPECT_EQ(FailingAllocator::LiveBlocks(), start);
    }
}

// Whether realloc grows the block in place or moves it, the count must stay one above the start.
// The sizes run 32, 128, 512 and so on up to 524288; the next step would pass 1 << 20.
TEST(LeakCount, ReallocKeepsOneBlockCounted) {
    int64_t start = FailingAllocator::LiveBlocks();
    void* block = Escape(malloc(16));
    for (size_t size = 32; size <= 1 << 20; size *= 4) block = Escape(realloc(block, size));
    EXPECT_EQ(FailingAllocator::LiveBlocks(), start + 1);
    free(block);
    EXPECT_EQ(FailingAllocator::LiveBlocks(), start);
}

TEST(LeakCount, LibraryObjectsCountWhileTheyLive) {
    int64_t start = FailingAllocator::LiveBlocks();
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    ASSERT_NE(root, nullptr);
    int32_t position = 0;
    ASSERT_TRUE(root->Parse(u"<a x='1' y='2'><b>text</b><c/></a>", &position, -1));
    // Only a rise is asked for, since the number of blocks a parsed tree takes is the library's
    // own affair. The return to start below is exact.
    EXPECT_GT(FailingAllocator::LiveBlocks(), start);
    DeleteRZXMLElement(root);
    EXPECT_EQ(FailingAllocator::LiveBlocks(), start);
}

// The count has to be shared by all threads: one kept per thread would miss the block allocated in
// the lambda, and then fall below start at the free here.
TEST(LeakCount, ABlockReleasedOnAnotherThreadIsForgotten) {
    int64_t start = FailingAllocator::LiveBlocks();
    void* block = nullptr;
    std::thread([&block] { block = Escape(malloc(40)); }).join();
    EXPECT_EQ(FailingAllocator::LiveBlocks(), start + 1);
    free(block);
    EXPECT_EQ(FailingAllocator::LiveBlocks(), start);
}

TEST(LeakCount, ReleasingABlockFromElsewhereChangesNothing) {
    // strdup allocates inside the C library, out of the wrappers' sight.
    char* copy = strdup("made inside libc");
    ASSERT_NE(copy, nullptr);
    // Taken after strdup, so that only the free lies between the two readings. If it lowered the
    // count for a block never counted, it could cancel out a real leak.
    int64_t start = FailingAllocator::LiveBlocks();
    free(copy);
    EXPECT_EQ(FailingAllocator::LiveBlocks(), start);
}

void* KeptUntilExit() {
    static void* kept = Escape(malloc(32));
    return kept;
}

// The baseline must come before the first call of KeptUntilExit, because the static is initialized
// only then. A later call in the same process allocates nothing.
TEST(LeakCount, AFunctionLocalStaticIsNotCounted) {
    int64_t start = FailingAllocator::LiveBlocks();
    EXPECT_NE(KeptUntilExit(), nullptr);
    EXPECT_EQ(FailingAllocator::LiveBlocks(), start);
}

}  // namespace
