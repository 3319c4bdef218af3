// rzxml/parallel_tasks.hpp: count pieces of work shared by the threads of
// ParallelOptions and the calling thread, which returns once every piece is
// done. Pieces are taken in order from a shared counter, so a slow one does
// not hold the others up.
#ifndef RZXML_PARALLEL_TASKS_HPP
#define RZXML_PARALLEL_TASKS_HPP

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "parallel_options.hpp"

namespace rzxml {
namespace detail {

// Runs piece(i) for every i in [0, count), each once, on up to
// options.threads threads, this one among them.
template <class Piece>
void RunPieces(const ParallelOptions& options, std::size_t count, Piece& piece) {
    struct Shared {
        std::atomic<std::size_t> next{0};
        std::mutex mutex;
        std::condition_variable done;
        std::size_t running = 0;
    } shared;
    const std::size_t count_ = count;
    const auto drain = [&shared, &piece, count_] {
        for (std::size_t i; (i = shared.next.fetch_add(1)) < count_;) piece(i);
    };
    const std::size_t helpers = std::min<std::size_t>(std::max(1u, options.threads), count) - (count > 0 ? 1 : 0);
    for (std::size_t h = 0; h < helpers; ++h) {
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            ++shared.running;
        }
        const auto task = [&shared, drain] {
            drain();
            std::lock_guard<std::mutex> lock(shared.mutex);
            if (--shared.running == 0) shared.done.notify_all();
        };
        if (!StartTask(options, task)) {
            std::lock_guard<std::mutex> lock(shared.mutex);
            --shared.running;
            break;
        }
    }
    drain();
    std::unique_lock<std::mutex> lock(shared.mutex);
    shared.done.wait(lock, [&shared] { return shared.running == 0; });
}

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_PARALLEL_TASKS_HPP
