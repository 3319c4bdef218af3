# Links the failing allocator (tests/support/failing_allocator.cpp) into an
# executable: the routines it wraps, and the wrapper sources themselves.
set(RZXML_WRAPPED_ALLOCATION_ROUTINES
  malloc calloc realloc aligned_alloc posix_memalign free
  # operator new and new[] that return null on failure: nothrow, aligned
  # nothrow (the throwing ones are left alone, failing_allocator.cpp says why)
  _ZnwmRKSt9nothrow_t _ZnamRKSt9nothrow_t
  _ZnwmSt11align_val_tRKSt9nothrow_t _ZnamSt11align_val_tRKSt9nothrow_t
  # operator delete and delete[]: plain, sized, nothrow, aligned, sized
  # aligned, aligned nothrow
  _ZdlPv _ZdaPv _ZdlPvm _ZdaPvm _ZdlPvRKSt9nothrow_t _ZdaPvRKSt9nothrow_t
  _ZdlPvSt11align_val_t _ZdaPvSt11align_val_t _ZdlPvmSt11align_val_t _ZdaPvmSt11align_val_t
  _ZdlPvSt11align_val_tRKSt9nothrow_t _ZdaPvSt11align_val_tRKSt9nothrow_t
  # construction of function-local statics, whose blocks are not counted
  __cxa_guard_acquire __cxa_guard_release __cxa_guard_abort)

function(rzxml_link_failing_allocator target)
  target_sources(${target} PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/support/failing_allocator.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/live_blocks.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  list(TRANSFORM RZXML_WRAPPED_ALLOCATION_ROUTINES PREPEND "--wrap=" OUTPUT_VARIABLE wraps)
  list(JOIN wraps "," wraps)
  target_link_options(${target} PRIVATE "-Wl,${wraps}")
endfunction()
