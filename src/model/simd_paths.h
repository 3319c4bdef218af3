// Whether the library's block loops use SSE2: on wherever the compiler
// targets it, off on other processors and in a build with RZXML_PORTABLE
// defined (the build option of that name), where only the unit-by-unit loops
// compile. Every fast path asks this one switch, so the portable build
// leaves none behind.
#ifndef RZXML_MODEL_SIMD_PATHS_H
#define RZXML_MODEL_SIMD_PATHS_H

#if defined(__SSE2__) && !defined(RZXML_PORTABLE)
#define RZXML_SSE2_PATHS 1
#include <emmintrin.h>
#endif

#endif
