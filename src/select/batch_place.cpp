// The whole call's additions replayed on counts. While the list is in the
// key's order (it stays so: every addition keeps it so), the outcome of
// every probe of the ordered insertion, the two end checks included,
// follows from how many items rank below the new value and how many at or
// below it: the size of each value's run and a Fenwick tree over blocks of
// the call's distinct values give both in O(log n). The probes then only
// decide where inside the run of equal values each addition lands, and
// the runs are laid out one after the other.
#include "batch_place.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "count_tree.h"
#include "list_store.h"
#include "value_sort.h"

// The reference build places every match one by one (select.cpp).
#if !defined(RZXML_REFERENCE_PATHS)
namespace rzxml {

namespace {

constexpr int32_t kDuplicate = -1;  // an entry whose addition is refused
constexpr int32_t kNoValue = -2;    // until the number of distinct values is known

// All that one call needs, in a single block released on every way out.
class BatchScratch {
public:
    explicit BatchScratch(int32_t entries) {
        size_t n = static_cast<size_t>(entries);
        size_t perEntry = 2 * sizeof(ValueKey) + 7 * sizeof(int32_t);
        if (n > (SIZE_MAX - 8 * sizeof(int32_t)) / perEntry) return;
        block_ = malloc(n * perEntry + 8 * sizeof(int32_t));
        if (block_ == nullptr) return;
        keys = static_cast<ValueKey*>(block_);
        spareKeys = keys + n;
        rank = reinterpret_cast<int32_t*>(spareKeys + n);
        inserted = rank + n;
        where = inserted + n;
        runStart = where + n;
        rankCells = runStart + n + 1;
        runSize = rankCells + n + 2;
        slotCells = runSize + n + 1;
    }
    ~BatchScratch() { free(block_); }
    BatchScratch(const BatchScratch&) = delete;
    BatchScratch& operator=(const BatchScratch&) = delete;

    bool Ready() const { return block_ != nullptr; }

    ValueKey* keys = nullptr;  // room for the valued entries and for sorting them
    ValueKey* spareKeys = nullptr;
    ValueKey* keyed = nullptr;     // the valued entries, sorted by value, then by arrival
    int32_t* rank = nullptr;       // per entry: its value's rank, or kDuplicate
    int32_t* inserted = nullptr;   // the entries that end up in the list, in the order they get there
    int32_t* where = nullptr;      // per entry: its offset inside its run when it is inserted
    int32_t* runStart = nullptr;   // distinct + 1: where each value's run starts in keyed
    int32_t* rankCells = nullptr;  // a tree over blocks of ranks
    int32_t* runSize = nullptr;    // distinct + 1: the items of each rank so far
    int32_t* slotCells = nullptr;  // a tree over one run's slots

private:
    void* block_ = nullptr;
};

// A match equal (same pointer) to an item held or to an earlier match,
// found with a hash set of the pointers seen, open addressing, at most
// two thirds full. False when there is no memory for the set.
bool MarkDuplicates(RZXMLElement* const* entries, int32_t n, int32_t held, int32_t* rank) {
    int bits = 1;
    while ((size_t{1} << bits) < static_cast<size_t>(n) + static_cast<size_t>(n) / 2) ++bits;
    size_t slots = size_t{1} << bits;
    RZXMLElement** set = static_cast<RZXMLElement**>(calloc(slots, sizeof(RZXMLElement*)));
    if (set == nullptr) return false;
    size_t mask = slots - 1;
    for (int32_t i = 0; i < n; ++i) {
        RZXMLElement* e = entries[i];
        // The high bits of a multiplicative hash mix every bit of the address.
        size_t at = static_cast<size_t>((reinterpret_cast<uintptr_t>(e) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
        while (set[at] != nullptr && set[at] != e) at = (at + 1) & mask;
        if (set[at] == nullptr) {
            set[at] = e;
        } else if (i >= held) {
            rank[i] = kDuplicate;
        }
    }
    free(set);
    return true;
}

// Dense ranks in the list's direction: equal values share a rank, the
// first in the list's order is 0, and an entry without a value ranks after
// all of them, as the insertion treats such items. Returns the number of
// distinct values, which is also the rank of the valueless.
int32_t RankValues(const SortValueHead* values, int32_t n, const SortKey& key, BatchScratch& s) {
    int32_t valued = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (s.rank[i] == kDuplicate) continue;
        const SortValueHead& m = values[i];
        if (m.value == nullptr) {
            s.rank[i] = kNoValue;
        } else {
            s.keys[valued++] = ValueKey{m.head, m.tail, i};
        }
    }
    s.keyed = SortByValue(s.keys, s.spareKeys, valued, values);
    int32_t distinct = 0;
    for (int32_t k = 0; k < valued; ++k) {
        if (k == 0 || CompareValues(s.keyed[k], s.keyed[k - 1], values) != 0) s.runStart[distinct++] = k;
        s.rank[s.keyed[k].index] = distinct - 1;
    }
    s.runStart[distinct] = valued;
    bool descending = key.order == SortOrder::Descending;
    for (int32_t i = 0; i < n; ++i) {
        int32_t& r = s.rank[i];
        if (r == kNoValue) {
            r = distinct;
        } else if (descending && r != kDuplicate) {
            r = distinct - 1 - r;
        }
    }
    return distinct;
}

bool HeldInOrder(const BatchScratch& s, int32_t held) {
    for (int32_t i = 1; i < held; ++i) {
        if (s.rank[i] < s.rank[i - 1]) return false;
    }
    return true;
}

// The growth and the duplicate refusals, addition by addition, exactly as
// StoreElement makes them: growth first, so a refused duplicate can still
// grow the array. Lists every entry that ends up in the list, the held
// ones first, in the order they get there; returns how many. arrived is
// where the additions stopped: n, or the entry that found no memory.
int32_t GrowAndPick(RZXMLListElement& list, int32_t n, int32_t held, BatchScratch& s, BatchResult& result,
                    int32_t& arrived) {
    int32_t count = held;
    for (int32_t i = 0; i < held; ++i) s.inserted[i] = i;
    arrived = n;
    for (int32_t i = held; i < n; ++i) {
        if (count >= list.capacity && !GrowList(list)) {
            result.end = BatchEnd::NoMemory;
            result.lastStored = false;
            arrived = i;
            break;
        }
        if (s.rank[i] == kDuplicate) {
            result.lastStored = false;
            continue;
        }
        s.inserted[count++] = i;
        result.lastStored = true;
    }
    return count;
}

// Each insertion's offset inside the run of items of its rank, when it is
// made. Only a value that meets equal items needs the probes replayed; an
// item held, a value that starts its run, and an item without a value all
// go to the end of their run.
void FindOffsets(int32_t count, int32_t held, int32_t distinct, BatchScratch& s) {
    BlockedCounts ranks(s.runSize, s.rankCells, distinct + 1);
    for (int32_t t = 0; t < count; ++t) {
        int32_t i = s.inserted[t];
        int32_t r = s.rank[i];
        int32_t inRun = ranks.At(r);
        int32_t offset = inRun;
        if (t >= held && inRun > 0 && r != distinct) {
            int32_t below = ranks.CountBelow(r);
            offset = ReplayPosition(t, below, below + inRun) - below;
        }
        s.where[i] = offset;
        ranks.Increment(r);
    }
}

// One run of equal values, whose members (in arrival order) are keyed
// from first on, written at out. Where every member went to the end of
// the run, they stand in arrival order. A short run replays the
// insertions inside it; in a long one the last member takes the slot its
// offset names, and each earlier one the slot its offset names among
// those still free.
void LayOutRun(RZXMLListElement& list, RZXMLElement* const* entries, const ValueKey* first, int32_t size, int32_t out,
               BatchScratch& s) {
    constexpr int32_t kShortRun = 32;
    RZXMLElement** run = list.items + out;
    bool appended = true;
    for (int32_t j = 0; j < size && appended; ++j) appended = s.where[first[j].index] == j;
    if (appended) {
        for (int32_t j = 0; j < size; ++j) run[j] = entries[first[j].index];
    } else if (size <= kShortRun) {
        for (int32_t j = 0; j < size; ++j) {
            int32_t at = s.where[first[j].index];
            memmove(run + at + 1, run + at, static_cast<size_t>(j - at) * sizeof(RZXMLElement*));
            run[at] = entries[first[j].index];
        }
    } else {
        CountTree slots(s.slotCells, size);
        slots.FillWithOnes();
        for (int32_t j = size - 1; j >= 0; --j) run[slots.TakeNth(s.where[first[j].index])] = entries[first[j].index];
    }
}

// The runs in the list's order (keyed holds them ascending), then the
// items without a value in arrival order. Entries from arrived on never
// got there: they are the tail of their runs, keyed being in arrival
// order inside each.
void LayOutRuns(RZXMLListElement& list, RZXMLElement* const* entries, int32_t count, int32_t distinct, int32_t arrived,
                bool descending, BatchScratch& s) {
    int32_t out = 0;
    for (int32_t step = 0; step < distinct; ++step) {
        int32_t r = descending ? distinct - 1 - step : step;
        const ValueKey* first = s.keyed + s.runStart[r];
        int32_t size = s.runStart[r + 1] - s.runStart[r];
        while (size > 0 && first[size - 1].index >= arrived) --size;
        LayOutRun(list, entries, first, size, out, s);
        out += size;
    }
    for (int32_t t = 0; t < count; ++t) {
        int32_t i = s.inserted[t];
        if (s.rank[i] == distinct) list.items[out++] = entries[i];
    }
}

}  // namespace

BatchResult PlaceBatch(RZXMLListElement& list, RZXMLElement* const* entries, const SortValueHead* values, size_t total,
                       int32_t held, const SortKey& key, bool rejectDuplicates) {
    BatchResult result;
    if (total > static_cast<size_t>(INT32_MAX) || held < 0 || static_cast<size_t>(held) > total) return result;
    int32_t n = static_cast<int32_t>(total);
    if (n == held) {
        result.end = BatchEnd::Placed;
        return result;
    }
    BatchScratch s(n);
    if (!s.Ready()) return result;
    for (int32_t i = 0; i < n; ++i) s.rank[i] = 0;
    if (rejectDuplicates && !MarkDuplicates(entries, n, held, s.rank)) return result;
    bool ordered = key.order != SortOrder::None && values != nullptr;
    int32_t distinct = 0;
    if (ordered) {
        distinct = RankValues(values, n, key, s);
        if (!HeldInOrder(s, held)) return result;
    }

    result.end = BatchEnd::Placed;
    int32_t arrived = n;
    int32_t count = GrowAndPick(list, n, held, s, result, arrived);
    if (ordered) {
        FindOffsets(count, held, distinct, s);
        LayOutRuns(list, entries, count, distinct, arrived, key.order == SortOrder::Descending, s);
    } else {
        for (int32_t t = held; t < count; ++t) list.items[t] = entries[s.inserted[t]];
    }
    list.count = count;
    return result;
}

}  // namespace rzxml
#endif
