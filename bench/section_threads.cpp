// Throughput of eight threads, each parsing, writing and freeing its own
// copy of a document, against one thread doing the same.
#include <sched.h>

#include <atomic>
#include <string>
#include <cstdio>
#include <thread>
#include <vector>

#include "document.h"
#include "grid.h"
#include "libraries.h"
#include "pieces.h"
#include "sections.h"
#include "table.h"
#include "timing.h"

namespace bench {
namespace {

// Compares the throughput of eight threads with that of one, each thread working on its own copy
// of a document. For each shape ThreadsSection sets an iteration count from one trial run, then
// has Run time one thread and eight in turn each round, and puts the median ratio in a grid. Run
// holds its workers at a start flag, so creating them isn't timed.
constexpr int kThreads = 8;

// Seconds of wall time for threads each doing iterations of parse, write
// and free on its own document; the clock starts once all are ready.
double Run(const Library& library, const std::vector<Document>& copies, int threads, int iterations) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is taken by value because the loop goes on changing it; the rest by reference, which
        // holds as the workers are joined before Run returns.
        workers.emplace_back([&, t] {
            ready.fetch_add(1);
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < iterations; ++i) {
                // The tree dies at the end of each pass, which puts its freeing inside the timed
                // span.
                std::unique_ptr<Tree> tree = library.parse(copies[static_cast<std::size_t>(t)]);
                if (tree != nullptr) tree->Write();
            }
        });
    }
    while (ready.load() < threads) std::this_thread::yield();
    // Read before go is set, so no work starts ahead of the clock.
    const double start = Now();
    go.store(true);
    for (std::thread& worker : workers) worker.join();
    return Now() - start;
}

// Counts the CPUs this process may run on, which can be fewer than the machine has; 0 means the
// call failed.
int CoresAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    return CPU_COUNT(&set);
}

}  // namespace

void ThreadsSection(const Options& options) {
    std::printf("## Threads, %s heap\n\n", HeapName(options));
    std::printf(
        "%d threads, each parsing, writing and freeing its own copy of the document; the machine has %u "
        "hardware threads, %d available to this process, load average %s before the section (other work "
        "shares the machine); nothing is pinned.\n\n",
        kThreads, std::thread::hardware_concurrency(), CoresAvailable(), LoadAverage().c_str());
    ShapeGrid grid("throughput of 8 threads / 1 thread");
    const Library libraries[] = {RzxmlLibrary(), PugixmlUtf16Library()};
    const auto work = [&](const Piece& piece) {
        const Shape shape = piece.shape;
        std::fprintf(stderr, "threads (%s heap): %s\n", HeapName(options), ShapeName(shape));
        std::vector<Document> copies(kThreads, MakeDocument(shape, options.megabytes, false));
        for (const Library& library : libraries) {
            // Enough iterations for a tenth of a second in one thread.
            const double once = Run(library, copies, 1, 1);
            // A trial of 0.004 s gives 25 iterations; one slower than 0.1 s gives 1.
            const int iterations = static_cast<int>(std::max(1.0, 0.1 / once));
            std::vector<double> speedups;
            for (int r = 0; r < options.rounds; ++r) {
                if (ReturnsPages(options)) ReturnPages();
                const double one = Run(library, copies, 1, iterations);
                if (ReturnsPages(options)) ReturnPages();
                const double eight = Run(library, copies, kThreads, iterations);
                // Eight threads do eight times the work, hence the factor: 0.1 s for one and 0.125
                // s for eight gives 6.4.
                speedups.push_back(kThreads * one / eight);
            }
            grid.Put(library.name, shape, Times(Median(speedups)));
            grid.Extra("target", library.name, library.key == "rzxml" ? ">= 6x" : "");
        }
    };
    RunPieces(options, "threads", EveryShape({""}), work, {&grid});
    grid.Print();
}

}  // namespace bench
