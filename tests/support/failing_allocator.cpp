#include "failing_allocator.h"

#include <errno.h>
#include <stddef.h>

#include <new>

#include "live_blocks.h"

// Every routine below is reached through the linker's --wrap (the list is in
// cmake/failing_allocator.cmake): __wrap_X receives this executable's calls
// to X and __real_X is the original. Operators go by their mangled names.
//
// The throwing operator new is left alone. Only the standard containers
// call it, and half of std::string lives inside libstdc++.so, where --wrap
// does not reach: a buffer allocated in a test's inlined code and grown or
// released inside the shared library would look leaked. Releases are all
// wrapped, since the library frees its nothrow blocks with plain delete;
// releasing a block the set never saw is ignored.

namespace {

// Per thread, so the thread tests can sweep in parallel.
thread_local bool armed = false;
thread_local bool sticky = false;
thread_local bool failed = false;
thread_local int64_t failAt = 0;
thread_local int64_t calls = 0;
// Above zero while this thread builds a function-local static: what it
// allocates then lives until exit by design and is not tracked.
thread_local int staticInitDepth = 0;

bool ShouldFail() {
    if (!armed) return false;
    ++calls;
    bool fail = failAt > 0 && (calls == failAt || (sticky && calls > failAt));
    if (fail) failed = true;
    return fail;
}

void* Track(void* block) {
    if (staticInitDepth == 0) rzxml_test::TrackBlock(block);
    return block;
}

}  // namespace

// The mangled names spell size_t as unsigned long on Linux, as unsigned
// long long on 64-bit Windows and as unsigned int on 32-bit Windows. The
// macros below take names built with it through one more step, so that the
// name is complete before it is pasted.
#if defined(_WIN64)
#define RZXML_SIZE_NAME(before, after) before##y##after
#elif defined(_WIN32)
#define RZXML_SIZE_NAME(before, after) before##j##after
#else
#define RZXML_SIZE_NAME(before, after) before##m##after
#endif

// An allocation that reports failure with null: it takes part in failure
// injection, and what it returns is tracked.
#define RZXML_WRAP_ALLOCATION_NAMED(symbol, parameters, arguments) \
    extern "C" void* __real_##symbol parameters;                   \
    extern "C" void* __wrap_##symbol parameters { return ShouldFail() ? nullptr : Track(__real_##symbol arguments); }
#define RZXML_WRAP_ALLOCATION(symbol, parameters, arguments) RZXML_WRAP_ALLOCATION_NAMED(symbol, parameters, arguments)

RZXML_WRAP_ALLOCATION(malloc, (size_t size), (size))
RZXML_WRAP_ALLOCATION(calloc, (size_t count, size_t size), (count, size))
RZXML_WRAP_ALLOCATION(RZXML_SIZE_NAME(_Znw, RKSt9nothrow_t), (size_t size, const std::nothrow_t& tag), (size, tag))
RZXML_WRAP_ALLOCATION(RZXML_SIZE_NAME(_Zna, RKSt9nothrow_t), (size_t size, const std::nothrow_t& tag), (size, tag))
RZXML_WRAP_ALLOCATION(RZXML_SIZE_NAME(_Znw, St11align_val_tRKSt9nothrow_t),
                      (size_t size, std::align_val_t alignment, const std::nothrow_t& tag), (size, alignment, tag))
RZXML_WRAP_ALLOCATION(RZXML_SIZE_NAME(_Zna, St11align_val_tRKSt9nothrow_t),
                      (size_t size, std::align_val_t alignment, const std::nothrow_t& tag), (size, alignment, tag))

extern "C" void* __real_realloc(void* block, size_t size);
extern "C" void* __wrap_realloc(void* block, size_t size) {
    // realloc to 0 frees; it is not an allocation that can fail.
    if (size != 0 && ShouldFail()) return nullptr;
    // The result is tracked when the block was (or there was none), so a
    // block that came from elsewhere stays outside the count.
    bool tracked = block == nullptr || rzxml_test::ForgetBlock(block);
    void* moved = __real_realloc(block, size);
    void* kept = moved != nullptr ? moved : (size != 0 ? block : nullptr);
    if (tracked) Track(kept);
    return moved;
}

// The C runtime on Windows has neither aligned_alloc nor posix_memalign.
#if !defined(_WIN32)
RZXML_WRAP_ALLOCATION(aligned_alloc, (size_t alignment, size_t size), (alignment, size))

extern "C" int __real_posix_memalign(void** block, size_t alignment, size_t size);
extern "C" int __wrap_posix_memalign(void** block, size_t alignment, size_t size) {
    if (ShouldFail()) return ENOMEM;
    int result = __real_posix_memalign(block, alignment, size);
    if (result == 0) Track(*block);
    return result;
}
#endif

// A release: the block is forgotten before it goes back, while no other
// thread can be handed the same address.
#define RZXML_WRAP_RELEASE_NAMED(symbol, parameters, arguments) \
    extern "C" void __real_##symbol parameters;                 \
    extern "C" void __wrap_##symbol parameters {                \
        rzxml_test::ForgetBlock(block);                         \
        __real_##symbol arguments;                              \
    }
#define RZXML_WRAP_RELEASE(symbol, parameters, arguments) RZXML_WRAP_RELEASE_NAMED(symbol, parameters, arguments)

RZXML_WRAP_RELEASE(free, (void* block), (block))
RZXML_WRAP_RELEASE(_ZdlPv, (void* block), (block))
RZXML_WRAP_RELEASE(_ZdaPv, (void* block), (block))
RZXML_WRAP_RELEASE(RZXML_SIZE_NAME(_ZdlPv, ), (void* block, size_t size), (block, size))
RZXML_WRAP_RELEASE(RZXML_SIZE_NAME(_ZdaPv, ), (void* block, size_t size), (block, size))
RZXML_WRAP_RELEASE(_ZdlPvRKSt9nothrow_t, (void* block, const std::nothrow_t& tag), (block, tag))
RZXML_WRAP_RELEASE(_ZdaPvRKSt9nothrow_t, (void* block, const std::nothrow_t& tag), (block, tag))
RZXML_WRAP_RELEASE(_ZdlPvSt11align_val_t, (void* block, std::align_val_t alignment), (block, alignment))
RZXML_WRAP_RELEASE(_ZdaPvSt11align_val_t, (void* block, std::align_val_t alignment), (block, alignment))
RZXML_WRAP_RELEASE(RZXML_SIZE_NAME(_ZdlPv, St11align_val_t), (void* block, size_t size, std::align_val_t alignment),
                   (block, size, alignment))
RZXML_WRAP_RELEASE(RZXML_SIZE_NAME(_ZdaPv, St11align_val_t), (void* block, size_t size, std::align_val_t alignment),
                   (block, size, alignment))
RZXML_WRAP_RELEASE(_ZdlPvSt11align_val_tRKSt9nothrow_t,
                   (void* block, std::align_val_t alignment, const std::nothrow_t& tag), (block, alignment, tag))
RZXML_WRAP_RELEASE(_ZdaPvSt11align_val_tRKSt9nothrow_t,
                   (void* block, std::align_val_t alignment, const std::nothrow_t& tag), (block, alignment, tag))

// Function-local statics: the guard calls bracket their construction.
extern "C" int __real___cxa_guard_acquire(int64_t* guard);
extern "C" void __real___cxa_guard_release(int64_t* guard);
extern "C" void __real___cxa_guard_abort(int64_t* guard);

extern "C" int __wrap___cxa_guard_acquire(int64_t* guard) {
    int mustBuild = __real___cxa_guard_acquire(guard);
    if (mustBuild) ++staticInitDepth;
    return mustBuild;
}
extern "C" void __wrap___cxa_guard_release(int64_t* guard) {
    --staticInitDepth;
    __real___cxa_guard_release(guard);
}
extern "C" void __wrap___cxa_guard_abort(int64_t* guard) {
    --staticInitDepth;
    __real___cxa_guard_abort(guard);
}

namespace rzxml_test {

void FailingAllocator::Arm(int64_t n, bool isSticky) {
    calls = 0;
    failed = false;
    failAt = n;
    sticky = isSticky;
    armed = true;
}

int64_t FailingAllocator::Disarm() {
    armed = false;
    return calls;
}

int64_t FailingAllocator::Calls() { return calls; }

bool FailingAllocator::Failed() { return failed; }

int64_t FailingAllocator::LiveBlocks() { return rzxml_test::LiveBlocks(); }

}  // namespace rzxml_test
