// An allocator that fails on demand and counts what is live, for the
// white-box tests. Linked with --wrap, it sits between this executable's
// objects (the library's and the tests') and the C allocation routines,
// nothrow operator new and every operator delete. While armed it counts calls to the routines
// that can report failure (malloc, calloc, realloc, aligned_alloc,
// posix_memalign, nothrow new) and fails the Nth one (or every one from the
// Nth on). Armed or not, it keeps the set of blocks handed out and not yet
// released, which the leak check compares before and after every test.
#ifndef RZXML_TESTS_FAILING_ALLOCATOR_H
#define RZXML_TESTS_FAILING_ALLOCATOR_H

#include <stdint.h>

namespace rzxml_test {

class FailingAllocator {
public:
    // Fails the failAt-th allocation from now (counted from 1); later ones
    // fail too when sticky is true. failAt 0 counts without failing.
    static void Arm(int64_t failAt, bool sticky = false);
    // Stops counting and failing; returns the number of calls seen.
    static int64_t Disarm();
    // Calls seen since the last Arm.
    static int64_t Calls();
    // True when an armed allocation was refused since the last Arm.
    static bool Failed();
    // Blocks allocated through the wrapped routines and not yet released,
    // over all threads. What function-local statics allocate while they are
    // built is left out: it lives until exit by design.
    static int64_t LiveBlocks();
};

// Runs op once to count its allocations (fresh state made by setup each
// time), then once for every N failing the N-th. check runs after each
// failing run. The counts make the sweep exhaustive.
template <class Setup, class Op, class Check>
int64_t SweepAllocationFailures(Setup setup, Op op, Check check) {
    auto state = setup();
    FailingAllocator::Arm(0);
    op(state, false);
    int64_t total = FailingAllocator::Disarm();
    check(state, false);
    for (int64_t n = 1; n <= total; ++n) {
        auto failing = setup();
        FailingAllocator::Arm(n);
        op(failing, true);
        FailingAllocator::Disarm();
        check(failing, true);
    }
    return total;
}

// Fails every allocation while it lives.
class NoMemory {
public:
    NoMemory() { FailingAllocator::Arm(1, true); }
    ~NoMemory() { FailingAllocator::Disarm(); }
    NoMemory(const NoMemory&) = delete;
    NoMemory& operator=(const NoMemory&) = delete;
};

}  // namespace rzxml_test

#endif
