#include "live_blocks.h"

#include <stddef.h>
#include <stdint.h>

#include <mutex>

// The table lives beside the allocator it watches, so it takes its memory
// from the unwrapped routines.
extern "C" void* __real_calloc(size_t count, size_t size);
extern "C" void __real_free(void* block);

namespace {

// An open-addressing set of block addresses with linear probing; removal
// shifts the following entries back, so there are no tombstones and a
// million live blocks cost a few megabytes. One lock, since a block may be
// released on another thread than the one that allocated it.
class BlockSet {
public:
    void Insert(uintptr_t key) {
        std::lock_guard<std::mutex> hold(lock_);
        if (2 * (count_ + 1) > capacity_ && !Grow()) return;
        size_t at = Find(key);
        if (slots_[at] == key) return;  // an untracked release left it behind
        slots_[at] = key;
        ++count_;
    }

    bool Erase(uintptr_t key) {
        std::lock_guard<std::mutex> hold(lock_);
        if (capacity_ == 0) return false;
        size_t hole = Find(key);
        if (slots_[hole] != key) return false;
        --count_;
        size_t mask = capacity_ - 1;
        for (size_t next = (hole + 1) & mask; slots_[next] != 0; next = (next + 1) & mask) {
            size_t home = Home(slots_[next]);
            // The entry may move into the hole unless its home lies
            // cyclically after the hole, up to where it sits now.
            bool stays = hole < next ? (home > hole && home <= next) : (home > hole || home <= next);
            if (stays) continue;
            slots_[hole] = slots_[next];
            hole = next;
        }
        slots_[hole] = 0;
        return true;
    }

    int64_t Count() {
        std::lock_guard<std::mutex> hold(lock_);
        return static_cast<int64_t>(count_);
    }

private:
    size_t Home(uintptr_t key) const {
        return static_cast<size_t>((key >> 4) * UINT64_C(0x9E3779B97F4A7C15) >> 16) & (capacity_ - 1);
    }

    // The slot holding key, or the empty slot where it would go.
    size_t Find(uintptr_t key) const {
        size_t mask = capacity_ - 1;
        size_t at = Home(key);
        while (slots_[at] != 0 && slots_[at] != key) at = (at + 1) & mask;
        return at;
    }

    bool Grow() {
        size_t oldCapacity = capacity_;
        uintptr_t* old = slots_;
        size_t capacity = oldCapacity == 0 ? 1024 : 2 * oldCapacity;
        auto* slots = static_cast<uintptr_t*>(__real_calloc(capacity, sizeof(uintptr_t)));
        if (slots == nullptr) return false;
        slots_ = slots;
        capacity_ = capacity;
        for (size_t i = 0; i < oldCapacity; ++i) {
            if (old[i] != 0) slots_[Find(old[i])] = old[i];
        }
        __real_free(old);
        return true;
    }

    std::mutex lock_;
    uintptr_t* slots_ = nullptr;
    size_t capacity_ = 0;
    size_t count_ = 0;
};

// Constant-initialised, so it is ready before any constructor runs, and
// never destroyed, so releases during exit still find it.
union Registry {
    constexpr Registry() : set() {}
    ~Registry() {}
    BlockSet set;
};
Registry registry;

}  // namespace

namespace rzxml_test {

void TrackBlock(void* block) {
    if (block != nullptr) registry.set.Insert(reinterpret_cast<uintptr_t>(block));
}

bool ForgetBlock(void* block) {
    return block != nullptr && registry.set.Erase(reinterpret_cast<uintptr_t>(block));
}

int64_t LiveBlocks() { return registry.set.Count(); }

}  // namespace rzxml_test
