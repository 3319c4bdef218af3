// rzxml/parallel_parse.hpp: one document read on several threads into the
// tree that one Parse of it gives. The pre-scan (split_plan.hpp) cuts the
// root's items into ranges; each range is read by the library's own Parse
// on a thread of its own, into a scratch element whose children are the
// range's items and that nothing else owns; the root's tag and body text
// come from the library's read of the outline; one thread then gives the
// items to the root in document order with AppendChild. Anything unsure (a
// range that does not end where the plan says, a failure anywhere, memory
// running out) gives up, and the caller reads the text whole, so that a
// failure's position and partial tree are one Parse's.
#ifndef RZXML_PARALLEL_PARSE_HPP
#define RZXML_PARALLEL_PARSE_HPP

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "../rzxml.h"
#include "api.hpp"
#include "split_plan.hpp"

namespace rzxml {

// Runs a task somewhere, now or later, once: a host's thread pool. The
// read waits until every task it handed over has run.
using Executor = std::function<void(std::function<void()>)>;

// How many threads read one text. With threads 1 (the default) or a text
// shorter than threshold units, a read is one Parse. executor, when set,
// runs the threads - 1 tasks beside the calling thread; otherwise each gets
// a std::thread of its own.
struct ParallelOptions {
    unsigned threads = 1;
    Executor executor;
    std::size_t threshold = kParallelThresholdUnits;

    // Below this many units one thread is as fast: measured with bench/run's
    // threads section, where two threads start to win on every shape.
    static constexpr std::size_t kParallelThresholdUnits = 1u << 20;
};

// The threads worth using for the machine: its cores, at least 1.
inline unsigned MachineThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

namespace detail {

// Ranges per thread: enough that a slow range does not hold the others up.
constexpr std::size_t kRangesPerThread = 4;

// The outcome of a read on several threads: a whole tree and the root's
// last unit, or nothing (read the text whole).
struct SplitRead {
    ElementPtr root;
    std::size_t position = 0;
};

// The tasks' shared state: the next range to take, and how many tasks are
// still to finish.
class RangeWork {
public:
    RangeWork(const Api& api, const char16_t* text, const split::Plan& plan)
        : api_(api), text_(text), plan_(plan), scratch_(plan.ranges.size()), ok_(plan.ranges.size()) {}

    // Takes ranges until none is left.
    void Drain() {
        for (std::size_t r; (r = next_.fetch_add(1)) < plan_.ranges.size();) ok_[r] = ReadRange(r);
    }
    void Enlist() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++running_;
    }
    void Finish() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--running_ == 0) done_.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return running_ == 0; });
    }

    bool AllRead() const {
        for (const char ok : ok_) {
            if (!ok) return false;
        }
        return true;
    }
    RZXMLElement* Scratch(std::size_t r) const { return scratch_[r].get(); }

private:
    // A range read into a scratch element that has a tag, so that every
    // item is read as its child; text between items, which is the root's,
    // is passed over there (the outline gives it). The read runs out at the
    // range's end with the scratch element open and its last item closed.
    bool ReadRange(std::size_t r) {
        const split::Range& range = plan_.ranges[r];
        ElementPtr scratch(api_.CreateRZXMLElement(nullptr), Release{api_.DeleteRZXMLElement});
        if (!scratch) return false;
        scratch->tag = api_.CreateRZXMLTag();
        if (scratch->tag == nullptr) return false;
        int32_t position = static_cast<int32_t>(range.begin);
        const bool closed = scratch->Parse(text_, &position, static_cast<int32_t>(range.end));
        const bool exact = !closed && position == static_cast<int32_t>(range.end) &&
                           scratch->childCount == static_cast<int32_t>(range.items) &&
                           LastItemClosed(*scratch, range.end - 1);
        scratch_[r] = std::move(scratch);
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
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable done_;
    std::size_t running_ = 0;
};

// Hands a task to the executor, or to a thread of its own that is
// detached; false when neither takes it.
inline bool Launch(const ParallelOptions& options, RangeWork& work) {
    work.Enlist();
    auto task = [&work] {
        work.Drain();
        work.Finish();
    };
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
        work.Finish();
        return false;
    }
#endif
}

// Moves the scratch element's children to root's end, in order. On failure
// the children not yet moved stay the scratch element's, the moved ones
// the root's, so that releasing both leaves nothing behind.
inline bool MoveItems(RZXMLElement& root, RZXMLElement& scratch) {
    const int32_t count = scratch.childCount;
    for (int32_t i = 0; i < count; ++i) {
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

// The outline read into the root: its tag and body text, and no child.
inline ElementPtr ReadOutline(const Api& api, const split::Plan& plan) {
    ElementPtr root(api.CreateRZXMLElement(nullptr), Release{api.DeleteRZXMLElement});
    if (!root) return root;
    int32_t position = 0;
    const bool closed = root->Parse(plan.outline.c_str(), &position, static_cast<int32_t>(plan.outline.size()));
    if (!closed || position + std::size_t{1} != plan.outline.size() || root->childCount != 0) root.reset();
    return root;
}

inline SplitRead ReadPlanned(const Api& api, const char16_t* text, const split::Plan& plan,
                             const ParallelOptions& options) {
    SplitRead read;
    RangeWork work(api, text, plan);
    const std::size_t helpers = std::min<std::size_t>(std::max(1u, options.threads), plan.ranges.size()) - 1;
    for (std::size_t i = 0; i < helpers; ++i) {
        if (!Launch(options, work)) break;
    }
    ElementPtr root = ReadOutline(api, plan);
    work.Drain();
    work.Wait();
    if (!root || !work.AllRead()) return read;
    for (std::size_t r = 0; r < plan.ranges.size(); ++r) {
        if (!MoveItems(*root, *work.Scratch(r))) return read;
    }
    read.root = std::move(root);
    read.position = plan.rootEnd;
    return read;
}

// Reads text[0 .. length) (NUL-terminated there) on several threads, as
// options ask; with cuts, ranges begin exactly at those item starts (the
// testing hook that forces every cut). An empty root: read it whole.
inline SplitRead ReadSplit(const Api& api, const char16_t* text, std::size_t length, const ParallelOptions& options,
                           const std::vector<std::size_t>* cuts = nullptr) {
    SplitRead nothing;
#if defined(__cpp_exceptions)
    try {
#endif
        const std::size_t threads = options.threads == 0 ? 1 : options.threads;
        split::Plan plan;
        const std::size_t perRange = length / (threads * kRangesPerThread);
        if (!split::MakePlan(std::u16string_view(text, length), perRange, cuts, &plan)) return nothing;
        if (plan.ranges.empty()) return nothing;
        return ReadPlanned(api, text, plan, options);
#if defined(__cpp_exceptions)
    } catch (...) {
        return nothing;
    }
#endif
}

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_PARALLEL_PARSE_HPP
