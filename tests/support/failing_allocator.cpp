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
extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void* __real_aligned_alloc(size_t alignment, size_t size);
int __real_posix_memalign(void** block, size_t alignment, size_t size);
void __real_free(void* block);

void* __real__ZnwmRKSt9nothrow_t(size_t size, const std::nothrow_t&);
void* __real__ZnamRKSt9nothrow_t(size_t size, const std::nothrow_t&);
void* __real__ZnwmSt11align_val_tRKSt9nothrow_t(size_t size, std::align_val_t, const std::nothrow_t&);
void* __real__ZnamSt11align_val_tRKSt9nothrow_t(size_t size, std::align_val_t, const std::nothrow_t&);

void __real__ZdlPv(void* block);
void __real__ZdaPv(void* block);
void __real__ZdlPvm(void* block, size_t size);
void __real__ZdaPvm(void* block, size_t size);
void __real__ZdlPvRKSt9nothrow_t(void* block, const std::nothrow_t&);
void __real__ZdaPvRKSt9nothrow_t(void* block, const std::nothrow_t&);
void __real__ZdlPvSt11align_val_t(void* block, std::align_val_t);
void __real__ZdaPvSt11align_val_t(void* block, std::align_val_t);
void __real__ZdlPvmSt11align_val_t(void* block, size_t size, std::align_val_t);
void __real__ZdaPvmSt11align_val_t(void* block, size_t size, std::align_val_t);
void __real__ZdlPvSt11align_val_tRKSt9nothrow_t(void* block, std::align_val_t, const std::nothrow_t&);
void __real__ZdaPvSt11align_val_tRKSt9nothrow_t(void* block, std::align_val_t, const std::nothrow_t&);

int __real___cxa_guard_acquire(int64_t* guard);
void __real___cxa_guard_release(int64_t* guard);
void __real___cxa_guard_abort(int64_t* guard);
}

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

// Routines that may report failure: they take part in failure injection.
extern "C" void* __wrap_malloc(size_t size) { return ShouldFail() ? nullptr : Track(__real_malloc(size)); }

extern "C" void* __wrap_calloc(size_t count, size_t size) {
    return ShouldFail() ? nullptr : Track(__real_calloc(count, size));
}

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

extern "C" void* __wrap_aligned_alloc(size_t alignment, size_t size) {
    return ShouldFail() ? nullptr : Track(__real_aligned_alloc(alignment, size));
}

extern "C" int __wrap_posix_memalign(void** block, size_t alignment, size_t size) {
    if (ShouldFail()) return ENOMEM;
    int result = __real_posix_memalign(block, alignment, size);
    if (result == 0) Track(*block);
    return result;
}

extern "C" void* __wrap__ZnwmRKSt9nothrow_t(size_t size, const std::nothrow_t& tag) {
    return ShouldFail() ? nullptr : Track(__real__ZnwmRKSt9nothrow_t(size, tag));
}

extern "C" void* __wrap__ZnamRKSt9nothrow_t(size_t size, const std::nothrow_t& tag) {
    return ShouldFail() ? nullptr : Track(__real__ZnamRKSt9nothrow_t(size, tag));
}

extern "C" void* __wrap__ZnwmSt11align_val_tRKSt9nothrow_t(size_t size, std::align_val_t alignment,
                                                           const std::nothrow_t& tag) {
    return ShouldFail() ? nullptr : Track(__real__ZnwmSt11align_val_tRKSt9nothrow_t(size, alignment, tag));
}

extern "C" void* __wrap__ZnamSt11align_val_tRKSt9nothrow_t(size_t size, std::align_val_t alignment,
                                                           const std::nothrow_t& tag) {
    return ShouldFail() ? nullptr : Track(__real__ZnamSt11align_val_tRKSt9nothrow_t(size, alignment, tag));
}

// Releases: forget the block before it goes back, while no other thread
// can be handed the same address.
extern "C" void __wrap_free(void* block) {
    rzxml_test::ForgetBlock(block);
    __real_free(block);
}
extern "C" void __wrap__ZdlPv(void* block) {
    rzxml_test::ForgetBlock(block);
    __real__ZdlPv(block);
}
extern "C" void __wrap__ZdaPv(void* block) {
    rzxml_test::ForgetBlock(block);
    __real__ZdaPv(block);
}
extern "C" void __wrap__ZdlPvm(void* block, size_t size) {
    rzxml_test::ForgetBlock(block);
    __real__ZdlPvm(block, size);
}
extern "C" void __wrap__ZdaPvm(void* block, size_t size) {
    rzxml_test::ForgetBlock(block);
    __real__ZdaPvm(block, size);
}
extern "C" void __wrap__ZdlPvRKSt9nothrow_t(void* block, const std::nothrow_t& tag) {
    rzxml_test::ForgetBlock(block);
    __real__ZdlPvRKSt9nothrow_t(block, tag);
}
extern "C" void __wrap__ZdaPvRKSt9nothrow_t(void* block, const std::nothrow_t& tag) {
    rzxml_test::ForgetBlock(block);
    __real__ZdaPvRKSt9nothrow_t(block, tag);
}
extern "C" void __wrap__ZdlPvSt11align_val_t(void* block, std::align_val_t alignment) {
    rzxml_test::ForgetBlock(block);
    __real__ZdlPvSt11align_val_t(block, alignment);
}
extern "C" void __wrap__ZdaPvSt11align_val_t(void* block, std::align_val_t alignment) {
    rzxml_test::ForgetBlock(block);
    __real__ZdaPvSt11align_val_t(block, alignment);
}
extern "C" void __wrap__ZdlPvmSt11align_val_t(void* block, size_t size, std::align_val_t alignment) {
    rzxml_test::ForgetBlock(block);
    __real__ZdlPvmSt11align_val_t(block, size, alignment);
}
extern "C" void __wrap__ZdaPvmSt11align_val_t(void* block, size_t size, std::align_val_t alignment) {
    rzxml_test::ForgetBlock(block);
    __real__ZdaPvmSt11align_val_t(block, size, alignment);
}
extern "C" void __wrap__ZdlPvSt11align_val_tRKSt9nothrow_t(void* block, std::align_val_t alignment,
                                                          const std::nothrow_t& tag) {
    rzxml_test::ForgetBlock(block);
    __real__ZdlPvSt11align_val_tRKSt9nothrow_t(block, alignment, tag);
}
extern "C" void __wrap__ZdaPvSt11align_val_tRKSt9nothrow_t(void* block, std::align_val_t alignment,
                                                          const std::nothrow_t& tag) {
    rzxml_test::ForgetBlock(block);
    __real__ZdaPvSt11align_val_tRKSt9nothrow_t(block, alignment, tag);
}

// Function-local statics: the guard calls bracket their construction.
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
