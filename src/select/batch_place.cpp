// The whole call's additions replayed on counts. While the list is in the
// key's order (it stays so: every addition keeps it so), the outcome of
// every probe of the ordered insertion, the two end checks included,
// follows from how many items rank below the new value and how many at or
// below it: a Fenwick tree over the call's distinct values and the size of
// each value's run give both in O(log n). The probes then only decide
// where inside the run of equal values each addition lands, and the runs
// are laid out one after the other.
#include "batch_place.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "count_tree.h"
#include "list_store.h"
#include "model/compare.h"

namespace rzxml {

namespace {

constexpr int32_t kDuplicate = -1;  // an entry whose addition is refused
constexpr int32_t kNoValue = -2;    // until the number of distinct values is known

// A value with the entry it belongs to, for sorting. Its first eight units
// are packed into two numbers that compare as the units do (the end, 0,
// pads a shorter value), so most comparisons never reach the string.
struct Keyed {
    uint64_t head;
    uint64_t tail;
    const WideChar* value;
    int32_t index;
};

constexpr int kPackedUnits = 8;

Keyed Pack(const WideChar* value, int32_t index) {
    Keyed k{0, 0, value, index};
    const WideChar* p = value;
    for (int i = 0; i < kPackedUnits; ++i) {
        uint64_t unit = *p;
        if (i < 4) {
            k.head |= unit << (48 - 16 * i);
        } else {
            k.tail |= unit << (48 - 16 * (i - 4));
        }
        if (*p != 0) ++p;  // past the end every unit reads as 0
    }
    return k;
}

int CompareKeyed(const Keyed& a, const Keyed& b) {
    if (a.head != b.head) return a.head < b.head ? -1 : 1;
    if (a.tail != b.tail) return a.tail < b.tail ? -1 : 1;
    if ((a.tail & 0xFFFF) == 0) return 0;  // both end within the packed units
    return CompareOrdinal(a.value + kPackedUnits, b.value + kPackedUnits);
}

// All that one call needs, in a single block released on every way out.
class BatchScratch {
public:
    explicit BatchScratch(int32_t entries) {
        size_t n = static_cast<size_t>(entries);
        size_t perEntry = sizeof(Keyed) + 7 * sizeof(int32_t);
        if (n > (SIZE_MAX - 8 * sizeof(int32_t)) / perEntry) return;
        block_ = malloc(n * perEntry + 8 * sizeof(int32_t));
        if (block_ == nullptr) return;
        keyed = static_cast<Keyed*>(block_);
        rank = reinterpret_cast<int32_t*>(keyed + n);
        inserted = rank + n;
        where = inserted + n;
        grouped = where + n;
        rankCells = grouped + n;
        runSize = rankCells + n + 2;
        slotCells = runSize + n + 2;
    }
    ~BatchScratch() { free(block_); }
    BatchScratch(const BatchScratch&) = delete;
    BatchScratch& operator=(const BatchScratch&) = delete;

    bool Ready() const { return block_ != nullptr; }

    Keyed* keyed = nullptr;       // sorting room
    int32_t* rank = nullptr;      // per entry: its value's rank, or kDuplicate
    int32_t* inserted = nullptr;  // the entries that end up in the list, in the order they get there
    int32_t* where = nullptr;     // per insertion: its offset inside its run when made
    int32_t* grouped = nullptr;   // insertions by run, each run in insertion order
    int32_t* rankCells = nullptr;  // distinct + 2: a tree over the ranks, then where each run starts
    int32_t* runSize = nullptr;    // distinct + 1
    int32_t* slotCells = nullptr;  // a tree over one run's slots

private:
    void* block_ = nullptr;
};

// A match equal (same pointer) to an item held or to an earlier match,
// found with a hash set of the pointers seen, open addressing, at most
// half full. False when there is no memory for the set.
bool MarkDuplicates(RZXMLElement* const* entries, int32_t n, int32_t held, int32_t* rank) {
    size_t slots = 2;
    while (slots < 2 * static_cast<size_t>(n)) slots *= 2;
    if (slots > SIZE_MAX / sizeof(RZXMLElement*)) return false;
    RZXMLElement** set = static_cast<RZXMLElement**>(calloc(slots, sizeof(RZXMLElement*)));
    if (set == nullptr) return false;
    size_t mask = slots - 1;
    for (int32_t i = 0; i < n; ++i) {
        RZXMLElement* e = entries[i];
        size_t at = static_cast<size_t>((reinterpret_cast<uintptr_t>(e) >> 4) * 0x9E3779B97F4A7C15ull) & mask;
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
int32_t RankValues(RZXMLElement* const* entries, int32_t n, const SortKey& key, BatchScratch& s) {
    int32_t valued = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (s.rank[i] == kDuplicate) continue;
        const WideChar* value = SortValue(entries[i], key);
        if (value == nullptr) {
            s.rank[i] = kNoValue;
        } else {
            s.keyed[valued++] = Pack(value, i);
        }
    }
    std::sort(s.keyed, s.keyed + valued, [](const Keyed& a, const Keyed& b) { return CompareKeyed(a, b) < 0; });
    int32_t distinct = 0;
    for (int32_t k = 0; k < valued; ++k) {
        if (k == 0 || CompareKeyed(s.keyed[k], s.keyed[k - 1]) != 0) ++distinct;
        s.rank[s.keyed[k].index] = distinct - 1;
    }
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
// ones first, in the order they get there; returns how many.
int32_t GrowAndPick(RZXMLListElement& list, int32_t n, int32_t held, BatchScratch& s, BatchResult& result) {
    int32_t count = held;
    for (int32_t i = 0; i < held; ++i) s.inserted[i] = i;
    for (int32_t i = held; i < n; ++i) {
        if (count >= list.capacity && !GrowList(list)) {
            result.end = BatchEnd::NoMemory;
            result.lastStored = false;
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
    CountTree ranks(s.rankCells, distinct + 1);
    memset(s.runSize, 0, static_cast<size_t>(distinct + 1) * sizeof(int32_t));
    for (int32_t t = 0; t < count; ++t) {
        int32_t r = s.rank[s.inserted[t]];
        int32_t inRun = s.runSize[r];
        int32_t offset = inRun;
        if (t >= held && inRun > 0 && r != distinct) {
            int32_t below = ranks.CountThrough(r - 1);
            offset = ReplayPosition(t, below, below + inRun) - below;
        }
        s.where[t] = offset;
        ranks.Add(r, 1);
        s.runSize[r] = inRun + 1;
    }
}

// Runs follow each other in rank order. Inside a run the last insertion
// takes the slot its offset names, and each earlier one the slot its
// offset names among those still free.
void LayOutRuns(RZXMLListElement& list, RZXMLElement* const* entries, int32_t count, int32_t distinct,
                BatchScratch& s) {
    int32_t* start = s.rankCells;  // the tree's cells are free again
    start[0] = 0;
    for (int32_t r = 0; r <= distinct; ++r) start[r + 1] = start[r] + s.runSize[r];
    int32_t* cursor = s.runSize;
    for (int32_t r = 0; r <= distinct; ++r) cursor[r] = start[r];
    for (int32_t t = 0; t < count; ++t) s.grouped[cursor[s.rank[s.inserted[t]]]++] = t;

    for (int32_t r = 0; r <= distinct; ++r) {
        int32_t base = start[r];
        int32_t size = start[r + 1] - base;
        const int32_t* run = s.grouped + base;
        bool appended = true;
        for (int32_t j = 0; j < size && appended; ++j) appended = s.where[run[j]] == j;
        if (appended) {
            for (int32_t j = 0; j < size; ++j) list.items[base + j] = entries[s.inserted[run[j]]];
            continue;
        }
        CountTree slots(s.slotCells, size);
        slots.FillWithOnes();
        for (int32_t j = size - 1; j >= 0; --j) {
            list.items[base + slots.TakeNth(s.where[run[j]])] = entries[s.inserted[run[j]]];
        }
    }
}

}  // namespace

int32_t ReplayPosition(int32_t count, int32_t below, int32_t upTo) {
    if (count == 0) return 0;
    if (upTo == count) return count;  // the last item is not above the value
    if (below == 0) return 0;         // the first item is not below it
    int32_t lo = 0;
    int32_t hi = count;
    for (;;) {
        int32_t mid = lo + (hi - lo) / 2;
        bool itemBelow = mid < below;
        bool itemEqual = !itemBelow && mid < upTo;
        if (lo == mid) return itemBelow || itemEqual ? mid + 1 : mid;
        if (itemEqual) return mid + 1;
        if (itemBelow) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
}

BatchResult PlaceBatch(RZXMLListElement& list, RZXMLElement* const* entries, size_t total, int32_t held,
                       const SortKey& key, bool rejectDuplicates) {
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
    bool ordered = key.order != SortOrder::None;
    int32_t distinct = 0;
    if (ordered) {
        distinct = RankValues(entries, n, key, s);
        if (!HeldInOrder(s, held)) return result;
    }

    result.end = BatchEnd::Placed;
    int32_t count = GrowAndPick(list, n, held, s, result);
    if (ordered) {
        FindOffsets(count, held, distinct, s);
        LayOutRuns(list, entries, count, distinct, s);
    } else {
        for (int32_t t = held; t < count; ++t) list.items[t] = entries[s.inserted[t]];
    }
    list.count = count;
    return result;
}

}  // namespace rzxml
