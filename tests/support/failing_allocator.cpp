#include "failing_allocator.h"

#include <stddef.h>

#include <atomic>
#include <new>

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void* __wrap_malloc(size_t size);
void* __wrap_calloc(size_t count, size_t size);
void* __wrap_realloc(void* block, size_t size);
}
// nothrow operator new, under its mangled name.
extern "C" void* __real__ZnwmRKSt9nothrow_t(size_t size, const std::nothrow_t&);
extern "C" void* __wrap__ZnwmRKSt9nothrow_t(size_t size, const std::nothrow_t& tag);

namespace {

// Per thread, so the thread tests can sweep in parallel.
thread_local bool armed = false;
thread_local bool sticky = false;
thread_local bool failed = false;
thread_local int64_t failAt = 0;
thread_local int64_t calls = 0;

bool ShouldFail() {
    if (!armed) return false;
    ++calls;
    bool fail = failAt > 0 && (calls == failAt || (sticky && calls > failAt));
    if (fail) failed = true;
    return fail;
}

}  // namespace

extern "C" void* __wrap_malloc(size_t size) { return ShouldFail() ? nullptr : __real_malloc(size); }

extern "C" void* __wrap_calloc(size_t count, size_t size) {
    return ShouldFail() ? nullptr : __real_calloc(count, size);
}

extern "C" void* __wrap_realloc(void* block, size_t size) {
    // realloc to 0 frees; it is not an allocation that can fail.
    if (size != 0 && ShouldFail()) return nullptr;
    return __real_realloc(block, size);
}

extern "C" void* __wrap__ZnwmRKSt9nothrow_t(size_t size, const std::nothrow_t& tag) {
    return ShouldFail() ? nullptr : __real__ZnwmRKSt9nothrow_t(size, tag);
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

}  // namespace rzxml_test
