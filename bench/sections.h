// The report's sections; each runs in a process of its own, so that one
// heap regime or one library's leftovers never reach another's figures.
#ifndef RZXML_BENCH_SECTIONS_H
#define RZXML_BENCH_SECTIONS_H

#include <string>

namespace bench {

// How the process's heap is left, set by main before a section runs:
// - Untouched: the host sets nothing; glibc adjusts its thresholds as it
//   goes (raising them for good the first time a large block is freed),
//   and each piece of a section runs in a fresh process (pieces.h);
// - Warm: the host keeps freed memory (trim and mmap thresholds raised);
// - Default: glibc's starting thresholds held fixed, and free pages handed
//   back to the system before each measured run.
enum class Heap { Untouched, Warm, Default };

struct Options {
    double megabytes = 40;  // UTF-16 size of each document, 10^6 bytes
    int rounds = 5;         // interleaved rounds per table
    Heap heap = Heap::Untouched;
    std::string piece;  // when set, this process runs that piece of the section alone
};

const char* HeapName(const Options& options);
bool HeapFromName(const std::string& name, Heap* heap);
// Whether free pages go back to the system before each measured run.
inline bool ReturnsPages(const Options& options) { return options.heap == Heap::Default; }

void SpeedSection(const Options& options);
void GrowthSection(const Options& options);
void ThreadsSection(const Options& options);
void SplitSection(const Options& options);  // one document on several threads
void MemorySection(const Options& options);
// One library's resident memory for one document, printed for MemorySection.
int MemoryChild(const std::string& library, const std::string& shape, double megabytes);

}  // namespace bench

#endif
