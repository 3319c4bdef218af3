# Links the failing allocator (tests/support/failing_allocator.cpp) into an
# executable: the routines it wraps, and the wrapper sources themselves.
# size_t is unsigned long (m) in the mangled names on Linux, unsigned long
# long (y) on 64-bit Windows and unsigned int (j) on 32-bit Windows; the C
# runtime there has neither aligned_alloc nor posix_memalign.
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(z j)
  set(aligned_c_routines "")
elseif(WIN32)
  set(z y)
  set(aligned_c_routines "")
else()
  set(z m)
  set(aligned_c_routines aligned_alloc posix_memalign)
endif()
set(RZXML_WRAPPED_ALLOCATION_ROUTINES
  malloc calloc realloc ${aligned_c_routines} free
  # operator new and new[] that return null on failure: nothrow, aligned
  # nothrow (the throwing ones are left alone, failing_allocator.cpp says why)
  _Znw${z}RKSt9nothrow_t _Zna${z}RKSt9nothrow_t
  _Znw${z}St11align_val_tRKSt9nothrow_t _Zna${z}St11align_val_tRKSt9nothrow_t
  # operator delete and delete[]: plain, sized, nothrow, aligned, sized
  # aligned, aligned nothrow
  _ZdlPv _ZdaPv _ZdlPv${z} _ZdaPv${z} _ZdlPvRKSt9nothrow_t _ZdaPvRKSt9nothrow_t
  _ZdlPvSt11align_val_t _ZdaPvSt11align_val_t _ZdlPv${z}St11align_val_t _ZdaPv${z}St11align_val_t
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
