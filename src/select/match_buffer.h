// A call's own growing arrays of matches: what Select and Refine gather
// before placing it in the list all at once. Released when the buffer
// goes out of scope, on every way out of the call.
#ifndef RZXML_SELECT_MATCH_BUFFER_H
#define RZXML_SELECT_MATCH_BUFFER_H

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "rzxml.h"
#include "sort_order.h"

namespace rzxml {

// Units of a value packed into the two numbers of a SortValueHead.
constexpr int kPackedUnits = 8;

// A match's sort value, fetched while the element's attributes are at
// hand, with its first units packed into two numbers that compare as the
// units do (the end, 0, pads a shorter value), so that sorting seldom has
// to reach the string.
struct SortValueHead {
    const WideChar* value;  // null without a value
    uint64_t head;          // units 0 to 3, the first in the highest bits
    uint64_t tail;          // units 4 to 7
};

inline SortValueHead ReadSortValueHead(RZXMLElement* element, const SortKey& key) {
    SortValueHead v{SortValue(element, key), 0, 0};
    if (v.value == nullptr) return v;
    const WideChar* p = v.value;
    for (int i = 0; i < kPackedUnits; ++i) {
        uint64_t& word = i < 4 ? v.head : v.tail;
        word |= static_cast<uint64_t>(*p) << (48 - 16 * (i % 4));
        if (*p != 0) ++p;  // past the end every unit reads as 0
    }
    return v;
}

// The elements, and with an ordered key their values, in arrival order.
class MatchBuffer {
public:
    explicit MatchBuffer(const SortKey& key) : key_(key), ordered_(key.order != SortOrder::None) {}
    ~MatchBuffer() { free(block_); }
    MatchBuffer(const MatchBuffer&) = delete;
    MatchBuffer& operator=(const MatchBuffer&) = delete;

    // False, with the buffer as it was, when memory runs out.
    bool Append(RZXMLElement* element) {
        if (size_ == room_ && !Widen(room_ == 0 ? 1024 : room_ * 2)) return false;
        elements_[size_] = element;
        if (ordered_) values_[size_] = ReadSortValueHead(element, key_);
        ++size_;
        return true;
    }

    // Room for at least room matches in all, so that a caller that knows
    // how many may come allocates once. False when memory runs out.
    bool Reserve(size_t room) { return room <= room_ || Widen(room); }

    RZXMLElement* const* Elements() const { return elements_; }
    const SortValueHead* Values() const { return ordered_ ? values_ : nullptr; }  // null without a key
    size_t Size() const { return size_; }

private:
    // Doubling keeps the copying linear in the number of matches; both
    // arrays share one block.
    bool Widen(size_t room) {
        size_t perMatch = sizeof(RZXMLElement*) + (ordered_ ? sizeof(SortValueHead) : 0);
        if (room > SIZE_MAX / perMatch) return false;
        void* block = malloc(room * perMatch);
        if (block == nullptr) return false;
        SortValueHead* values = reinterpret_cast<SortValueHead*>(block);
        RZXMLElement** elements = reinterpret_cast<RZXMLElement**>(ordered_ ? values + room : values);
        if (size_ > 0) {
            memcpy(elements, elements_, size_ * sizeof(RZXMLElement*));
            if (ordered_) memcpy(values, values_, size_ * sizeof(SortValueHead));
        }
        free(block_);
        block_ = block;
        values_ = values;
        elements_ = elements;
        room_ = room;
        return true;
    }

    const SortKey& key_;
    bool ordered_;
    void* block_ = nullptr;
    SortValueHead* values_ = nullptr;
    RZXMLElement** elements_ = nullptr;
    size_t size_ = 0;
    size_t room_ = 0;
};

}  // namespace rzxml

#endif
