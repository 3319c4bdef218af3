// Interleaved timing. On a shared machine the speed of one library drifts
// from minute to minute; a ratio is stable only when both sides run
// alternately under the same conditions, so every contender of a table
// runs once per round, rounds repeat, and ratios are medians of the
// per-round ratios.
#ifndef RZXML_BENCH_TIMING_H
#define RZXML_BENCH_TIMING_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace bench {

double Now();  // seconds on a monotonic clock

// glibc defers part of the cost of a free to the next large allocation,
// which would charge one contender for the frees of the one before it. A
// measurement ends with one such allocation, timed, so each pays its own.
void SettleHeap();

// Minor page faults of the process so far (getrusage): where the heap hands
// pages back to the system, each page of a new tree costs one.
long MinorFaults();

// What one measurement saw, per repetition of the work.
struct Sample {
    double seconds = 0;
    double faults = 0;  // minor page faults
};

// One measurement: runs the work and returns its cost per repetition.
using Measure = std::function<Sample()>;

// Runs op once to warm it up and to size the measurement, then returns a
// measurement that runs op often enough to last about minSeconds. With
// returnPages, every free page of the heap goes back to the system before
// each run (not timed), as it would between documents in a process where
// nothing else holds the top of the heap.
Measure Calibrated(const std::function<void()>& op, double minSeconds, bool returnPages);

// The same, with the processor's caches flushed before each run (not timed):
// a small document's tree would otherwise be timed from the cache while a
// large one's comes from memory, which is not how the two grow.
Measure CalibratedFromMemory(const std::function<void()>& op, double minSeconds, bool returnPages);

// Hands every free page of the heap back to the system.
void ReturnPages();

struct Contender {
    std::string name;
    Measure measure;
};

// seconds[c][r]: contender c in round r. Rounds run the contenders forwards
// and backwards in turn, and every second round starts one further on, so
// no contender always runs first, last or after the same one.
struct Rounds {
    std::vector<std::vector<double>> seconds;
    std::vector<std::vector<double>> faults;  // page faults per run, as seconds
    double Median(std::size_t contender) const;
    double MedianFaults(std::size_t contender) const;
    // Median over rounds of seconds[other] / seconds[base]: how many times
    // faster base is than other.
    double SpeedRatio(std::size_t base, std::size_t other) const;
};

Rounds RunRounds(const std::vector<Contender>& contenders, int rounds);

double Median(std::vector<double> values);

}  // namespace bench

#endif
