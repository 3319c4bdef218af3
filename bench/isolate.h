// Measurements in a fresh copy of the process. A library's leftovers in
// the heap decide whether the next library's tree costs page faults (see
// section_speed.cpp), so a table whose contenders all ran in one process
// would time each against its predecessors' heap, not against the heap a
// host that uses it alone would have.
#ifndef RZXML_BENCH_ISOLATE_H
#define RZXML_BENCH_ISOLATE_H

#include <functional>
#include <string>

#include "timing.h"

namespace bench {

// Runs work in a child process (fork) and puts what it returns into
// result; false when the child could not start or did not finish.
bool RunInChild(const std::function<std::string()>& work, std::string* result);

// Builds, in the child, what the timed work needs (untimed), and returns
// the work.
using Prepare = std::function<std::function<void()>()>;

// A measurement that runs in a child of this process each time: prepare,
// then the work as Calibrated times it, its warm-up run included, so every
// measurement starts from this process's heap and leaves nothing in it.
// A child that fails gives a sample of NaNs.
Measure Isolated(const Prepare& prepare, double minSeconds, bool returnPages);

}  // namespace bench

#endif
