// The report's sections; each runs in a process of its own, so that one
// heap regime or one library's leftovers never reach another's figures.
#ifndef RZXML_BENCH_SECTIONS_H
#define RZXML_BENCH_SECTIONS_H

#include <string>

namespace bench {

struct Options {
    double megabytes = 40;  // UTF-16 size of each document, 10^6 bytes
    int rounds = 5;         // interleaved rounds per table
    bool warmHeap = false;  // glibc keeps freed pages (set by main through mallopt)
    std::string self;       // this program, for the sections that re-execute it
};

const char* HeapName(const Options& options);

void SpeedSection(const Options& options);
void GrowthSection(const Options& options);
void ThreadsSection(const Options& options);
void MemorySection(const Options& options);
// One library's resident memory for one document, printed for MemorySection.
int MemoryChild(const std::string& library, const std::string& shape, double megabytes);

}  // namespace bench

#endif
