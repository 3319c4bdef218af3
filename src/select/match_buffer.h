// A call's own growing array of element pointers: the matches that Select
// and Refine gather before placing them in the list all at once. Released
// when the buffer goes out of scope, on every way out of the call.
#ifndef RZXML_SELECT_MATCH_BUFFER_H
#define RZXML_SELECT_MATCH_BUFFER_H

#include <stddef.h>
#include <stdint.h>

#include "model/storage.h"
#include "rzxml.h"

namespace rzxml {

class MatchBuffer {
public:
    MatchBuffer() = default;
    ~MatchBuffer() { ResizeBlock(items_, 0); }
    MatchBuffer(const MatchBuffer&) = delete;
    MatchBuffer& operator=(const MatchBuffer&) = delete;

    // False, with the buffer as it was, when memory runs out.
    bool Append(RZXMLElement* element) {
        if (size_ == room_ && !Widen()) return false;
        items_[size_++] = element;
        return true;
    }

    RZXMLElement* const* Items() const { return items_; }
    size_t Size() const { return size_; }

private:
    // Doubling keeps the copying linear in the number of matches.
    bool Widen() {
        size_t room = room_ == 0 ? 1024 : room_ * 2;
        if (room > SIZE_MAX / sizeof(RZXMLElement*)) return false;
        void* block = ResizeBlock(items_, room * sizeof(RZXMLElement*));
        if (block == nullptr) return false;
        items_ = static_cast<RZXMLElement**>(block);
        room_ = room;
        return true;
    }

    RZXMLElement** items_ = nullptr;
    size_t size_ = 0;
    size_t room_ = 0;
};

}  // namespace rzxml

#endif
