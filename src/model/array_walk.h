// The walk by the arrays alone, for a tree whose links a host has written
// so that they no longer agree with the arrays holding the elements (a
// parent link pointed elsewhere, a slot repeated, a slot holding an
// ancestor). It never reads a parent link or an index hint: it keeps its
// own record of the way back, a stack of the elements it is inside, and
// enters every element in a slot, so an element that two slots hold is
// visited twice. A slot holding an ancestor would make that walk endless,
// so it enters at most kVisitsPerElement times as many elements as the
// tree holds distinct ones (counted first, by the arrays, in a set), and
// ends there. Time and memory stay proportional to the tree's real size.
//
// The library's walks (tree_walk.h, markup/document_walk.h) go by the
// links while every child they go down to agrees with its place, and hand
// the rest of the walk over to this one at the first that does not; on a
// tree whose links agree it is never reached.
#ifndef RZXML_MODEL_ARRAY_WALK_H
#define RZXML_MODEL_ARRAY_WALK_H

#include <stdint.h>
#include <stddef.h>
#include <stdlib.h>

#include "rzxml.h"

namespace rzxml {

// How many elements a walk by the arrays enters at most, per distinct
// element of the tree.
constexpr int64_t kVisitsPerElement = 4;

// A growable array of trivially copyable values from malloc; Push answers false when
// memory runs out.
template <class Value>
class TrivialStack {
public:
    TrivialStack() = default;
    TrivialStack(const TrivialStack&) = delete;
    TrivialStack& operator=(const TrivialStack&) = delete;
    ~TrivialStack() { free(values_); }

    bool Push(const Value& value) {
        if (size_ == capacity_ && !Grow()) return false;
        values_[size_++] = value;
        return true;
    }
    Value& Top() { return values_[size_ - 1]; }
    void Pop() { --size_; }
    bool Empty() const { return size_ == 0; }
    size_t Size() const { return size_; }
    Value& operator[](size_t index) { return values_[index]; }

private:
    bool Grow() {
        const size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
        void* grown = realloc(values_, capacity * sizeof(Value));
        if (grown == nullptr) return false;
        values_ = static_cast<Value*>(grown);
        capacity_ = capacity;
        return true;
    }

    Value* values_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// A set of pointers, open addressing over a power-of-two table from calloc.
class PointerSet {
public:
    PointerSet() = default;
    PointerSet(const PointerSet&) = delete;
    PointerSet& operator=(const PointerSet&) = delete;
    ~PointerSet() { free(slots_); }

    // 1 when pointer (not null) was added, 0 when it was there already, -1
    // when memory ran out.
    int Insert(const void* pointer) {
        if (pointer == nullptr) return 0;
        if ((size_ + 1) * 2 > capacity_ && !Grow()) return -1;
        return Place(slots_, capacity_, pointer) ? (++size_, 1) : 0;
    }
    bool Contains(const void* pointer) const {
        if (capacity_ == 0) return false;
        for (size_t i = Hash(pointer) & (capacity_ - 1);; i = (i + 1) & (capacity_ - 1)) {
            if (slots_[i] == pointer) return true;
            if (slots_[i] == nullptr) return false;
        }
    }
    size_t Size() const { return size_; }

private:
    static size_t Hash(const void* pointer) {
        uint64_t h = reinterpret_cast<uintptr_t>(pointer);
        h ^= h >> 29;
        h *= 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h ^ (h >> 32));
    }
    static bool Place(const void** slots, size_t capacity, const void* pointer) {
        for (size_t i = Hash(pointer) & (capacity - 1);; i = (i + 1) & (capacity - 1)) {
            if (slots[i] == pointer) return false;
            if (slots[i] == nullptr) {
                slots[i] = pointer;
                return true;
            }
        }
    }
    bool Grow() {
        const size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
        const void** grown = static_cast<const void**>(calloc(capacity, sizeof(void*)));
        if (grown == nullptr) return false;
        for (size_t i = 0; i < capacity_; ++i) {
            if (slots_[i] != nullptr) Place(grown, capacity, slots_[i]);
        }
        free(slots_);
        slots_ = grown;
        capacity_ = capacity;
        return true;
    }

    const void** slots_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// Where a walk by the arrays is inside an element: the element and its
// next child to look at.
template <class Element>
struct ArrayFrame {
    Element* element;
    int32_t next;
};

// Adds root and every element its arrays reach, each once, to elements
// (which may already hold some, to be passed over with what lies below
// them), and their arrays to arrays when given; false when memory runs out.
inline bool CollectByArrays(const RZXMLElement* root, PointerSet& elements, PointerSet* arrays = nullptr) {
    if (root == nullptr) return true;
    const int added = elements.Insert(root);
    if (added <= 0) return added == 0;
    TrivialStack<const RZXMLElement*> pending;
    if (!pending.Push(root)) return false;
    while (!pending.Empty()) {
        const RZXMLElement* element = pending.Top();
        pending.Pop();
        if (element->children == nullptr) continue;
        if (arrays != nullptr && arrays->Insert(element->children) < 0) return false;
        for (int32_t i = 0; i < element->childCount; ++i) {
            const RZXMLElement* child = element->children[i];
            if (child == nullptr) continue;
            const int fresh = elements.Insert(child);
            if (fresh < 0 || (fresh > 0 && !pending.Push(child))) return false;
        }
    }
    return true;
}

// The number of distinct elements root's arrays reach, root included; -1
// when memory runs out.
inline int64_t CountByArrays(const RZXMLElement* root) {
    PointerSet elements;
    if (!CollectByArrays(root, elements)) return -1;
    return static_cast<int64_t>(elements.Size());
}

// How a walk by the arrays ended.
enum class ArrayWalkEnd {
    Finished,  // every element the arrays reach was visited
    Stopped,   // the visitor asked to stop
    Budget,    // it entered as many elements as it may: it ended there
    NoMemory   // its stack or its count could not be had: it ended there
};

// What a visitor's Enter asks a walk to do next.
enum class WalkStep {
    Descend,       // visit the children, then call Leave
    SkipChildren,  // call Leave at once, without the children
    SkipSiblings,  // no Leave; the element's later siblings are not visited
    Pass,          // no Leave; on to the element's next sibling
    Stop           // end the whole walk at once
};

// Visitor: WalkStep Enter(Element* element, int32_t depth);
//          void Leave(Element* element, int32_t depth).
//
// Carries on a walk of root's subtree by the arrays from path, the
// elements from root down that the walk is inside (each with its next
// child), entered and not left: the walk from root's Enter on, when path
// holds root alone with next 0. Depths count from root at 0.
template <class Element, class Visitor>
ArrayWalkEnd WalkOnByArrays(Element* root, TrivialStack<ArrayFrame<Element>>& path, Visitor& visitor) {
    const int64_t distinct = CountByArrays(root);
    if (distinct < 0) return ArrayWalkEnd::NoMemory;
    int64_t budget = kVisitsPerElement * distinct;
    while (!path.Empty()) {
        ArrayFrame<Element>& frame = path.Top();
        Element* node = frame.element;
        const int32_t depth = static_cast<int32_t>(path.Size()) - 1;
        if (frame.next >= node->childCount || node->children == nullptr) {
            path.Pop();
            visitor.Leave(node, depth);
            continue;
        }
        Element* child = node->children[frame.next++];
        if (child == nullptr) continue;
        if (budget-- <= 0) return ArrayWalkEnd::Budget;
        const WalkStep step = visitor.Enter(child, depth + 1);
        if (step == WalkStep::Descend) {
            if (!path.Push(ArrayFrame<Element>{child, 0})) return ArrayWalkEnd::NoMemory;
        } else if (step == WalkStep::SkipChildren) {
            visitor.Leave(child, depth + 1);
        } else if (step == WalkStep::SkipSiblings) {
            path.Top().next = node->childCount;
        } else if (step == WalkStep::Stop) {
            return ArrayWalkEnd::Stopped;
        }
    }
    return ArrayWalkEnd::Finished;
}

}  // namespace rzxml

#endif
