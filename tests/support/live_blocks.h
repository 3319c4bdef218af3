// The set of heap blocks handed out through the wrapped allocation routines
// and not yet released through them. Blocks the rest of the process
// allocates (libc and libstdc++ internals) are never in it, and releasing
// one of those is ignored, so only this executable's own calls are counted.
#ifndef RZXML_TESTS_LIVE_BLOCKS_H
#define RZXML_TESTS_LIVE_BLOCKS_H

#include <stdint.h>

namespace rzxml_test {

// Records a block just allocated; a null block is ignored.
void TrackBlock(void* block);
// Forgets a block about to be released; returns whether it was recorded.
bool ForgetBlock(void* block);
// Blocks recorded and not yet forgotten, over all threads.
int64_t LiveBlocks();

}  // namespace rzxml_test

#endif
