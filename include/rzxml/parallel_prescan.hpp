// rzxml/parallel_prescan.hpp: the pre-scan on several threads. The text is
// cut into chunks (split_chunks.hpp) that the threads scan ahead of the
// pass, which takes them in order on the calling thread and gives the plan
// its items as it goes, so ranges are read while later chunks are still
// scanned. Only a window of chunks is scanned ahead, so their items take a
// fixed amount of memory per thread whatever the text's length.
#ifndef RZXML_PARALLEL_PRESCAN_HPP
#define RZXML_PARALLEL_PRESCAN_HPP

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "split_chunks.hpp"
#include "split_plan.hpp"

namespace rzxml {
namespace detail {

// Units a chunk spans: small enough that its items take little room, large
// enough that its guess and the straddling construct cost nothing.
constexpr std::size_t kChunkUnits = std::size_t{1} << 16;
// Chunks scanned ahead of the pass, per thread.
constexpr std::size_t kChunksAheadPerThread = 4;

// The chunks of one text: chunk 0 is the pass's own, the others are taken
// by whoever asks, in order, as far as the window reaches.
class ChunkWork {
public:
    ChunkWork(std::u16string_view text, std::size_t threads)
        : scanner_(text),
          length_(text.size()),
          count_((text.size() + kChunkUnits - 1) / kChunkUnits),
          slots_(threads * kChunksAheadPerThread),
          scanned_(slots_.size(), 0) {}

    std::size_t Count() const { return count_; }
    std::size_t Bound(std::size_t i) const { return i >= count_ ? length_ : i * kChunkUnits; }

    // Scans chunks while one is free to take; with wait, until every chunk
    // is taken or the pass needs no more, doing idle's work (true when it
    // did some) while the window is full, and waiting when there is none.
    template <class Idle>
    void ScanAhead(bool wait, Idle idle) {
        for (;;) {
            std::size_t i = 0;
            bool claimed = false;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                claimed = ClaimLocked(&i);
                if (!claimed && (!wait || stopped_ || next_ >= count_)) return;
            }
            if (claimed) {
                ScanChunk(i);
                continue;
            }
            if (idle()) continue;
            std::unique_lock<std::mutex> lock(mutex_);
            change_.wait(lock, [this] { return stopped_ || next_ >= count_ || next_ < passed_ + slots_.size(); });
        }
    }

    // Chunk i once scanned; meanwhile this thread scans chunks too.
    const split::ChunkScan& Await(std::size_t i) {
        for (;;) {
            std::size_t free = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (scanned_[i % slots_.size()] == i) return slots_[i % slots_.size()];
                if (!ClaimLocked(&free)) {
                    change_.wait(lock, [this, i] { return scanned_[i % slots_.size()] == i; });
                    return slots_[i % slots_.size()];
                }
            }
            ScanChunk(free);
        }
    }

    // The pass is done with chunk i: its slot takes a later one.
    void Release(std::size_t i) {
        std::lock_guard<std::mutex> lock(mutex_);
        passed_ = i + 1;
        change_.notify_all();
    }

    // The pass needs no more chunks (it is over, or it failed).
    void Stop() {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        change_.notify_all();
    }

private:
    bool ClaimLocked(std::size_t* i) {
        if (stopped_ || next_ >= count_ || next_ >= passed_ + slots_.size()) return false;
        *i = next_++;
        return true;
    }

    void ScanChunk(std::size_t i) {
        split::ChunkScan& chunk = slots_[i % slots_.size()];
        // A chunk that could not be scanned stays unusable: the pass scans it.
        scanner_.Scan(Bound(i), Bound(i + 1), &chunk);
        std::lock_guard<std::mutex> lock(mutex_);
        scanned_[i % slots_.size()] = i;
        change_.notify_all();
    }

    const split::ChunkScanner scanner_;
    const std::size_t length_;
    const std::size_t count_;
    std::vector<split::ChunkScan> slots_;
    std::vector<std::size_t> scanned_;  // the chunk each slot holds, once scanned
    std::mutex mutex_;
    std::condition_variable change_;
    std::size_t next_ = 1;    // the first chunk nobody has taken
    std::size_t passed_ = 1;  // the chunks before this one the pass is done with
    bool stopped_ = false;
};

// The one pass over text with the chunks of work, visitor hearing of the
// root's items; it takes the chunks in order on this thread.
template <class V>
bool PassOnThreads(std::u16string_view text, ChunkWork& work, V& visitor) {
    split::ChunkedScanner<V> pass(text, visitor);
    split::Pass state = pass.RunUntil(work.Bound(1));
    for (std::size_t i = 1; i < work.Count() && state == split::Pass::kGoing; ++i) {
        state = pass.Take(work.Await(i), work.Bound(i + 1));
        work.Release(i);
    }
    work.Stop();
    if (state == split::Pass::kGoing) state = pass.RunUntil(text.size());
    return state == split::Pass::kDone;
}

// MakePlan with the chunks of work, done hearing of each range as it is
// complete; a large item's pass is itemPass's.
inline bool MakePlanOnThreads(std::u16string_view text, std::size_t unitsPerRange, std::size_t largeUnits,
                              ChunkWork& work, split::Plan* plan, split::RangesDone done,
                              split::Planner::ItemPass itemPass) {
    split::Planner planner(text, unitsPerRange, nullptr, plan, std::move(done));
    planner.SplitItemsFrom(largeUnits);
    planner.PassItemsWith(std::move(itemPass));
    return PassOnThreads(text, work, planner);
}

// Tasks still running that were handed over for one piece of work.
class TaskCount {
public:
    void Enlist() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++running_;
    }
    void Finish() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--running_ == 0) done_.notify_all();
    }
    std::size_t Running() {
        std::lock_guard<std::mutex> lock(mutex_);
        return running_;
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return running_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::size_t running_ = 0;
};

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_PARALLEL_PRESCAN_HPP
