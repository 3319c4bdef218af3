// rzxml/parallel_options.hpp: how many threads read one document, and on
// whose executor: ParallelOptions, which Parse, Load and LoadFile take.
#ifndef RZXML_PARALLEL_OPTIONS_HPP
#define RZXML_PARALLEL_OPTIONS_HPP

#include <cstddef>
#include <functional>
#include <thread>

namespace rzxml {

// Runs a task somewhere, now or later, once: a host's thread pool (or the
// calling thread, at once). The read waits until every task it handed over
// has run.
using Executor = std::function<void(std::function<void()>)>;

// How many threads read one text. With threads 1 (the default) or 2, or a
// text shorter than threshold units, a read is one Parse (a LoadFile still
// decodes on 2). executor, when set,
// runs the threads - 1 tasks beside the calling thread; otherwise each gets
// a std::thread of its own.
struct ParallelOptions {
    unsigned threads = 1;
    Executor executor;
    std::size_t threshold = kParallelThresholdUnits;

    // Below this many units (8 MB of UTF-16) one thread was as fast or
    // faster on the four generated shapes: starting the threads, the
    // pre-scan and the joining outweigh what the others read.
    static constexpr std::size_t kParallelThresholdUnits = std::size_t{1} << 22;
    // On two threads one plans the ranges while the other reads them, which
    // takes about as long as one Parse: the pre-scan runs about as fast as
    // the library reads a tree into memory that the process keeps.
    static constexpr unsigned kFewestSplitThreads = 3;
};

// The threads worth using for the machine: its cores, at least 1.
inline unsigned MachineThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

namespace detail {

// Hands task to the host's executor, or to a thread of its own that is
// detached; false when neither takes it (no thread to be had, or the
// executor threw), and the caller then does the work itself.
template <typename Task>
bool StartTask(const ParallelOptions& options, const Task& task) {
#if defined(__cpp_exceptions)
    try {
#endif
        if (options.executor) {
            options.executor(task);
        } else {
            std::thread(task).detach();
        }
        return true;
#if defined(__cpp_exceptions)
    } catch (...) {
        return false;
    }
#endif
}

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_PARALLEL_OPTIONS_HPP
