// Which paths the build compiles, for the tests that count a fast path's
// own steps (its allocations, say): a build with RZXML_REFERENCE_PATHS has
// the reference paths alone, and those tests expect none of the steps there.
#ifndef RZXML_TESTS_SUPPORT_BUILD_PATHS_H
#define RZXML_TESTS_SUPPORT_BUILD_PATHS_H

namespace rzxml_test {

#if defined(RZXML_REFERENCE_PATHS)
constexpr bool kFastPaths = false;
#else
constexpr bool kFastPaths = true;
#endif

}  // namespace rzxml_test

#endif
