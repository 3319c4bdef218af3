// The whole call's additions replayed on counts. While the list is in the
// key's order (it stays so: every addition keeps it so), the outcome of
// every probe of the ordered insertion, the two end checks included,
// follows from how many items rank below the new value and how many at or
// below it. A Fenwick tree over the call's distinct values gives both, so
// each addition's position is found in O(log n). The order that the
// positions make is then laid out backwards: the last addition takes the
// slot its position names, and each earlier one the slot its position
// names among those still free.
#include "batch_place.h"

#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>

#include "count_tree.h"
#include "list_store.h"
#include "model/compare.h"

namespace rzxml {

namespace {

constexpr int32_t kDuplicate = -1;  // an entry whose addition is refused
constexpr int32_t kNoValue = -2;    // until the number of distinct values is known

// A pointer (element or value) with the entry it belongs to, for sorting.
struct Keyed {
    const void* key;
    int32_t index;
};

// All that one call needs, in a single block released on every way out.
class BatchScratch {
public:
    explicit BatchScratch(int32_t entries) {
        size_t n = static_cast<size_t>(entries);
        size_t perEntry = sizeof(Keyed) + 5 * sizeof(int32_t);
        if (n > (SIZE_MAX - 4 * sizeof(int32_t)) / perEntry) return;
        block_ = malloc(n * perEntry + 4 * sizeof(int32_t));
        if (block_ == nullptr) return;
        keyed = static_cast<Keyed*>(block_);
        rank = reinterpret_cast<int32_t*>(keyed + n);
        inserted = rank + n;
        where = inserted + n;
        rankCells = where + n;
        slotCells = rankCells + n + 2;
    }
    ~BatchScratch() { free(block_); }
    BatchScratch(const BatchScratch&) = delete;
    BatchScratch& operator=(const BatchScratch&) = delete;

    bool Ready() const { return block_ != nullptr; }

    Keyed* keyed = nullptr;       // sorting room
    int32_t* rank = nullptr;      // per entry: its value's rank, or kDuplicate
    int32_t* inserted = nullptr;  // the entries that are stored, in arrival order
    int32_t* where = nullptr;     // the position each of those is inserted at
    int32_t* rankCells = nullptr;
    int32_t* slotCells = nullptr;

private:
    void* block_ = nullptr;
};

// A match equal (same pointer) to an item held or to an earlier match.
void MarkDuplicates(RZXMLElement* const* entries, int32_t n, int32_t held, BatchScratch& s) {
    for (int32_t i = 0; i < n; ++i) s.keyed[i] = Keyed{entries[i], i};
    std::sort(s.keyed, s.keyed + n, [](const Keyed& a, const Keyed& b) {
        if (a.key != b.key) return std::less<const void*>()(a.key, b.key);
        return a.index < b.index;
    });
    for (int32_t i = 1; i < n; ++i) {
        if (s.keyed[i].key == s.keyed[i - 1].key && s.keyed[i].index >= held) s.rank[s.keyed[i].index] = kDuplicate;
    }
}

const WideChar* ValueOf(const Keyed& k) { return static_cast<const WideChar*>(k.key); }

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
            s.keyed[valued++] = Keyed{value, i};
        }
    }
    std::sort(s.keyed, s.keyed + valued,
              [](const Keyed& a, const Keyed& b) { return CompareOrdinal(ValueOf(a), ValueOf(b)) < 0; });
    int32_t distinct = 0;
    for (int32_t k = 0; k < valued; ++k) {
        if (k == 0 || CompareOrdinal(ValueOf(s.keyed[k]), ValueOf(s.keyed[k - 1])) != 0) ++distinct;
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
// grow the array. Returns the count that the list ends with.
int32_t GrowAndPick(RZXMLListElement& list, int32_t n, int32_t held, BatchScratch& s, BatchResult& result,
                    int32_t& stored) {
    int32_t count = held;
    stored = 0;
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
        s.inserted[stored++] = i;
        ++count;
        result.lastStored = true;
    }
    return count;
}

void LayOutInOrder(RZXMLListElement& list, RZXMLElement* const* entries, int32_t held, int32_t stored,
                   int32_t count, int32_t distinct, BatchScratch& s) {
    CountTree ranks(s.rankCells, distinct + 1);
    for (int32_t i = 0; i < held; ++i) ranks.Add(s.rank[i], 1);
    int32_t placed = held;
    for (int32_t k = 0; k < stored; ++k) {
        int32_t r = s.rank[s.inserted[k]];
        // Without a value the addition appends, comparing nothing.
        s.where[k] = r == distinct ? placed
                                   : ReplayPosition(placed, ranks.CountThrough(r - 1), ranks.CountThrough(r));
        ranks.Add(r, 1);
        ++placed;
    }
    CountTree slots(s.slotCells, count);
    slots.FillWithOnes();
    for (int32_t k = stored - 1; k >= 0; --k) list.items[slots.TakeNth(s.where[k])] = entries[s.inserted[k]];
    for (int32_t i = held - 1; i >= 0; --i) list.items[slots.TakeNth(i)] = entries[i];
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
    if (rejectDuplicates) MarkDuplicates(entries, n, held, s);
    bool ordered = key.order != SortOrder::None;
    int32_t distinct = 0;
    if (ordered) {
        distinct = RankValues(entries, n, key, s);
        if (!HeldInOrder(s, held)) return result;
    }

    result.end = BatchEnd::Placed;
    int32_t stored = 0;
    int32_t count = GrowAndPick(list, n, held, s, result, stored);
    if (ordered) {
        LayOutInOrder(list, entries, held, stored, count, distinct, s);
    } else {
        for (int32_t k = 0; k < stored; ++k) list.items[held + k] = entries[s.inserted[k]];
    }
    list.count = count;
    return result;
}

}  // namespace rzxml
