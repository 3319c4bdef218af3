// rzxml/parallel_parse.hpp: one document read on several threads into the
// tree that one Parse of it gives. The pre-scan (split_plan.hpp, its chunks
// scanned on the threads: parallel_prescan.hpp) cuts the root's items into
// ranges, and a large item's own items too; each range is read by the
// library's own Parse on a thread of its own, into a scratch element whose
// children are the range's items and that nothing else owns; the root's
// tag and body text come from the library's read of the outline (a large
// item's from its own); one thread then gives the items to the root (or to
// their large item, which then goes to the root) in document order with
// AppendChild. Anything unsure (a range that does not end where the plan
// says, a failure anywhere, memory running out) gives up, and the caller
// reads the text whole, so that a failure's position and partial tree are
// one Parse's.
#ifndef RZXML_PARALLEL_PARSE_HPP
#define RZXML_PARALLEL_PARSE_HPP

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "../rzxml.h"
#include "api.hpp"
#include "parallel_options.hpp"
#include "parallel_prescan.hpp"
#include "split_plan.hpp"

namespace rzxml {

namespace detail {

// Ranges per thread: enough that a slow range does not hold the others up.
constexpr std::size_t kRangesPerThread = 4;

// The outcome of a read on several threads: a whole tree and the root's
// last unit, or nothing (read the text whole).
struct SplitRead {
    ElementPtr root;
    std::size_t position = 0;
};

// Items whose parent link is fetched ahead of the one being moved.
constexpr int32_t kItemsAhead = 16;

inline void Prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address, 1);
#else
    (void)address;
#endif
}

// Moves the scratch element's children to root's end, in order. On failure
// the children not yet moved stay the scratch element's, the moved ones
// the root's, so that releasing both leaves nothing behind.
inline bool MoveItems(RZXMLElement& root, RZXMLElement& scratch) {
    const int32_t count = scratch.childCount;
    for (int32_t i = 0; i < count; ++i) {
        // The items were written on other threads: each one's parent link
        // is a miss in this core's cache, fetched some items ahead.
        if (i + kItemsAhead < count) Prefetch(scratch.children[i + kItemsAhead]);
        RZXMLElement* item = scratch.children[i];
        item->parent = nullptr;
        if (!root.AppendChild(item)) {
            item->parent = &scratch;
            for (int32_t j = i; j < count; ++j) scratch.children[j - i] = scratch.children[j];
            scratch.childCount = count - i;
            return false;
        }
    }
    // The array goes with the scratch element, the children stay.
    scratch.childCount = 0;
    return true;
}

// An outline read into an element: its tag and body text, and no child.
inline ElementPtr ReadOutline(const Api& api, const std::u16string& outline) {
    ElementPtr root(api.CreateRZXMLElement(nullptr), Release{api.DeleteRZXMLElement});
    if (!root) return root;
    int32_t position = 0;
    const bool closed = root->Parse(outline.c_str(), &position, static_cast<int32_t>(outline.size()));
    if (!closed || position + std::size_t{1} != outline.size() || root->childCount != 0) root.reset();
    return root;
}

// The tasks' shared state: the ranges the pass has completed so far, the
// next one to take, and how many tasks are still to finish. The plan's
// ranges never move: room for every range it can make is reserved first.
class RangeWork {
public:
    RangeWork(const Api& api, const char16_t* text, const split::Plan& plan, std::size_t mostRanges)
        : api_(api), text_(text), plan_(plan), scratch_(mostRanges), ok_(mostRanges), read_(mostRanges) {}

    // Takes ranges as the pass completes them: with wait, until it is done
    // and none is left; without, while one is there to take (a task of a
    // host's executor, which may run it at once, on the planning thread).
    void Drain(bool wait) {
        for (std::size_t r = 0; Claim(&r, wait);) Read(r);
    }
    // Reads one range if one is there to take.
    bool ReadOne() {
        std::size_t r = 0;
        if (!Claim(&r, false)) return false;
        Read(r);
        return true;
    }
    // Gives the items of each range that has been read, in order, to root;
    // with wait, until the pass is over and every range of it given. Stops
    // at a range that was not read exactly, or when memory runs out.
    void Join(RZXMLElement& root, bool wait) {
        for (;;) {
            const std::size_t r = joined_;
            std::size_t published = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                const auto ready = [this, r] { return (r < published_ && read_[r]) || (planned_ && r >= published_); };
                if (wait) {
                    ready_.wait(lock, ready);
                } else if (!ready()) {
                    return;
                }
                if (r >= published_) return;
                published = published_;
            }
            if (!ok_[r] || !JoinRange(root, r, published)) {
                joinFailed_ = true;
                return;
            }
            joined_ = r + 1;
        }
    }
    // The joining thread of its own: gives the items of what has been read
    // to root as Join does, and when nothing is ready to give, reads the
    // next range itself instead of waiting. Returns when every range of the
    // pass is given, or at a range that was not read exactly.
    void JoinAndRead(RZXMLElement& root) {
        for (;;) {
            Join(root, false);
            if (joinFailed_) return;
            std::size_t r = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                const auto ready = [this] {
                    const std::size_t next = joined_;
                    return (next < published_ && read_[next]) || next_ < published_ || (planned_ && next >= published_);
                };
                ready_.wait(lock, ready);
                if (planned_ && joined_ >= published_) return;
                if (joined_ < published_ && read_[joined_]) continue;
                r = next_++;
            }
            Read(r);
        }
    }
    bool Joined(std::size_t ranges) const { return !joinFailed_ && joined_ == ranges; }
    // Join without waiting, unless another task is joining just now (what
    // it leaves, a later task or the end of the read joins).
    void JoinReady(RZXMLElement& root) {
        if (joining_.exchange(true, std::memory_order_acquire)) return;
        Join(root, false);
        joining_.store(false, std::memory_order_release);
    }
    // ranges of the plan are complete; with planned, the pass is over
    // (ranges is then every range it made, or 0 after a failure).
    void Publish(std::size_t ranges, bool planned) {
        std::lock_guard<std::mutex> lock(mutex_);
        published_ = ranges;
        planned_ = planned;
        ready_.notify_all();
    }
    void Enlist() { tasks_.Enlist(); }
    void Finish() { tasks_.Finish(); }
    std::size_t Running() { return tasks_.Running(); }
    void Wait() { tasks_.Wait(); }

private:
    void Read(std::size_t r) {
        ok_[r] = ReadRange(plan_.ranges.data()[r], &scratch_[r]);
        std::lock_guard<std::mutex> lock(mutex_);
        read_[r] = 1;
        ready_.notify_all();
    }

    // A range's items go to the root, or to the large item they are
    // children of, which goes to the root after its last range (its ranges
    // are published together).
    bool JoinRange(RZXMLElement& root, std::size_t r, std::size_t published) {
        const split::Range* const ranges = plan_.ranges.data();
        const std::size_t within = ranges[r].within;
        if (within == split::kRootItems) return MoveItems(root, *scratch_[r]);
        if (!large_) large_ = ReadOutline(api_, plan_.large.data()[within].outline);
        if (!large_ || !MoveItems(*large_, *scratch_[r])) return false;
        if (r + 1 < published && ranges[r + 1].within == within) return true;
        if (!root.AppendChild(large_.get())) return false;
        large_.release();
        return true;
    }

    // The next range nobody has taken, once the pass has completed it;
    // false when there is none (with wait: none will come).
    bool Claim(std::size_t* r, bool wait) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wait) ready_.wait(lock, [this] { return next_ < published_ || planned_; });
        if (next_ >= published_) return false;
        *r = next_++;
        return true;
    }

    // A range read into a scratch element that has a tag, so that every
    // item is read as its child; text between items, which is the root's,
    // is passed over there (the outline gives it). The read runs out at the
    // range's end with the scratch element open and its last item closed.
    bool ReadRange(const split::Range& range, ElementPtr* kept) {
        ElementPtr scratch(api_.CreateRZXMLElement(nullptr), Release{api_.DeleteRZXMLElement});
        if (!scratch) return false;
        scratch->tag = api_.CreateRZXMLTag();
        if (scratch->tag == nullptr) return false;
        int32_t position = static_cast<int32_t>(range.begin);
        const bool closed = scratch->Parse(text_, &position, static_cast<int32_t>(range.end));
        const bool exact = !closed && position == static_cast<int32_t>(range.end) &&
                           scratch->childCount == static_cast<int32_t>(range.items) &&
                           LastItemClosed(*scratch, range.end - 1);
        *kept = std::move(scratch);
        return exact;
    }

    // The scratch element's last child ends at last as the reader closes
    // it: "/>" when it closes itself (a CDATA section, "]]>"), else its
    // own end tag.
    bool LastItemClosed(const RZXMLElement& scratch, std::size_t last) const {
        const RZXMLElement* item = scratch.children[scratch.childCount - 1];
        if (item == nullptr || item->tag == nullptr) return false;
        const RZXMLTag& tag = *item->tag;
        const std::u16string_view before(text_, last + 1);
        if (tag.emptyElement == 1) return before.substr(last - 1) == u"/>" || before.substr(last - 2) == u"]]>";
        const std::size_t name = tag.name == nullptr ? 0 : static_cast<std::size_t>(tag.nameLength);
        if (last < name + 2) return false;
        const std::size_t lt = last - name - 2;
        return before.substr(lt, 2) == u"</" && before.substr(lt + 2, name) == std::u16string_view(tag.name, name);
    }

    const Api& api_;
    const char16_t* text_;
    const split::Plan& plan_;
    std::vector<ElementPtr> scratch_;
    std::vector<char> ok_;
    std::vector<char> read_;  // ok_ and scratch_ are set
    ElementPtr large_;        // the large item being joined
    std::size_t joined_ = 0;  // ranges whose items root has
    bool joinFailed_ = false;
    std::atomic<bool> joining_{false};  // a task of the executor is joining
    std::size_t next_ = 0;              // the first range nobody has taken
    std::mutex mutex_;
    std::condition_variable ready_;
    std::size_t published_ = 0;
    bool planned_ = false;
    TaskCount tasks_;
};

// Hands a task to the executor, or to a thread of its own that is
// detached; false when neither takes it. A task first scans chunks of the
// pre-scan (when there are any); a joining task then gives the items to
// root as their ranges are read (a thread of its own reading a range
// whenever none is ready to give), then reads ranges like the others.
inline bool Launch(const ParallelOptions& options, RangeWork& work, ChunkWork* chunks, RZXMLElement* joining) {
    work.Enlist();
    const bool own = !options.executor;
    auto task = [&work, chunks, joining, own] {
        // Waiting for room ahead of the pass, a thread reads ranges.
        if (chunks != nullptr) chunks->ScanAhead(own, [&work] { return work.ReadOne(); });
        if (joining != nullptr && own) work.JoinAndRead(*joining);
        if (joining != nullptr && !own) work.JoinReady(*joining);
        work.Drain(own);
        if (joining != nullptr && !own) work.JoinReady(*joining);
        work.Finish();
    };
    if (StartTask(options, task)) return true;
    work.Finish();
    return false;
}

// The outline's tag and body text, as the library read them, go to root.
inline void TakeOutline(RZXMLElement& root, RZXMLElement& outline) {
    root.tag = std::exchange(outline.tag, nullptr);
    root.bodyText = std::exchange(outline.bodyText, nullptr);
    root.bodyTextLength = std::exchange(outline.bodyTextLength, 0);
}

// A large item's pass on the threads: tasks of its own scan its chunks
// ahead (reading ranges when the window is full) and have finished when it
// returns.
inline split::Planner::ItemPass ItemPassOnThreads(const ParallelOptions& options, RangeWork& work,
                                                  std::size_t helpers) {
    return [&options, &work, helpers](std::u16string_view item, split::Planner& inner) {
        ChunkWork chunks(item, helpers + 1);
        if (chunks.Count() <= 1) return split::ScanSplits(item, inner);
        TaskCount tasks;
        // Stopped and waited for however the pass ends.
        struct Finish {
            ChunkWork& chunks;
            TaskCount& tasks;
            ~Finish() {
                chunks.Stop();
                tasks.Wait();
            }
        } finish{chunks, tasks};
        const bool own = !options.executor;
        for (std::size_t i = 0; i < helpers; ++i) {
            tasks.Enlist();
            const auto task = [&chunks, &tasks, &work, own] {
                chunks.ScanAhead(own, [&work] { return work.ReadOne(); });
                tasks.Finish();
            };
            if (!StartTask(options, task)) {
                tasks.Finish();
                break;
            }
        }
        return PassOnThreads(item, chunks, inner);
    };
}

// The pass on this thread while the others read the ranges it completes,
// one of them (given three threads or more) joining them as they come;
// then the outline, what ranges are left and the rest of the joining.
inline SplitRead ReadPlanned(const Api& api, const char16_t* text, std::size_t length, const ParallelOptions& options,
                             const std::vector<std::size_t>* cuts, split::Plan& plan, std::size_t mostRanges,
                             std::size_t perRange, std::size_t largeUnits) {
    SplitRead read;
    ElementPtr root(api.CreateRZXMLElement(nullptr), Release{api.DeleteRZXMLElement});
    if (!root) return read;
    RangeWork work(api, text, plan, mostRanges);
    const std::u16string_view whole(text, length);
    // With cuts (the testing hook) the pass runs alone, as the reference.
    ChunkWork chunks(whole, cuts == nullptr ? std::max(1u, options.threads) : 1);
    ChunkWork* const ahead = cuts == nullptr && chunks.Count() > 1 ? &chunks : nullptr;
    const std::size_t helpers = std::max(1u, options.threads) - std::size_t{1};
    // Threads of their own wait for ranges while the pass goes on, one of
    // them joining. A host's executor may run a task at once, on this
    // thread, so none of its tasks waits: one goes to it with each range
    // the pass completes (up to helpers at a time), and the rest after;
    // each joins what is ready before and after it reads.
    bool refused = false;  // a task was not taken: this thread reads what is left
    const auto launch = [&](std::size_t tasks, bool joins) {
        for (std::size_t i = 0; i < tasks && !refused; ++i) {
            // Of threads of their own, the first joins; the executor's tasks all join what is ready.
            const bool joining = joins && (options.executor || i == 0);
            refused = !Launch(options, work, ahead, joining ? root.get() : nullptr);
        }
    };
    // For the executor: a task for each range just completed, as long as
    // fewer than helpers of its tasks are running.
    std::size_t offered = 0;
    const auto offer = [&](std::size_t ranges) {
        const std::size_t running = work.Running();
        const std::size_t idle = running < helpers ? helpers - running : 0;
        launch(std::min(idle, ranges - offered), true);
        offered = ranges;
    };
    if (!options.executor) launch(helpers, helpers >= 2);
    // The executor's first tasks scan chunks ahead of the pass, without waiting.
    if (options.executor && ahead != nullptr) launch(helpers, true);
    bool planned = false;
#if defined(__cpp_exceptions)
    try {
#endif
        const auto done = [&](std::size_t ranges) {
            work.Publish(ranges, false);
            if (options.executor) offer(ranges);
        };
        planned = (ahead != nullptr ? MakePlanOnThreads(whole, perRange, largeUnits, *ahead, &plan, done,
                                                        ItemPassOnThreads(options, work, helpers))
                                    : split::MakePlan(whole, perRange, cuts, &plan, done, largeUnits)) &&
                  !plan.ranges.empty() && plan.ranges.size() <= mostRanges;
#if defined(__cpp_exceptions)
    } catch (...) {
        planned = false;
    }
#endif
    chunks.Stop();
    work.Publish(planned ? plan.ranges.size() : 0, true);
    if (options.executor && planned) offer(plan.ranges.size() + helpers);
    ElementPtr outline = planned ? ReadOutline(api, plan.outline) : ElementPtr();
    work.Drain(true);
    work.Wait();
    work.Join(*root, false);
    if (!outline || !work.Joined(plan.ranges.size())) return read;
    TakeOutline(*root, *outline);
    read.root = std::move(root);
    read.position = plan.rootEnd;
    return read;
}

// Reads text[0 .. length) (NUL-terminated there) on several threads, as
// options ask; with cuts, ranges begin exactly at those item starts (the
// testing hook that forces every cut). Nothing when the text is not one
// to cut (an empty root, say): read it whole.
inline SplitRead ReadSplit(const Api& api, const char16_t* text, std::size_t length, const ParallelOptions& options,
                           const std::vector<std::size_t>* cuts = nullptr) {
#if defined(__cpp_exceptions)
    try {
#endif
        const std::size_t threads = std::max(1u, options.threads);
        const std::size_t perRange = std::max<std::size_t>(1, length / (threads * kRangesPerThread));
        // An item twice a range's size is cut between its children.
        const std::size_t largeUnits = 2 * perRange;
        const std::size_t mostLarge = length / largeUnits + 1;
        // Each range but the last spans at least perRange units, or begins
        // at a cut, or just after a large item, or is a large item's first.
        const std::size_t mostRanges = (cuts != nullptr ? cuts->size() : length / perRange) + 1 + 2 * mostLarge;
        split::Plan plan;
        plan.ranges.reserve(mostRanges);
        plan.large.reserve(mostLarge);
        return ReadPlanned(api, text, length, options, cuts, plan, mostRanges, perRange, largeUnits);
#if defined(__cpp_exceptions)
    } catch (...) {
        return SplitRead();
    }
#endif
}

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_PARALLEL_PARSE_HPP
