// rzxml/element_ranges.hpp: the ranges behind Element::children(),
// Element::descendants() and a selection's elements, yielding handles.
// They are templates on the handle type so that this header needs no
// Element (element.hpp instantiates them with it).
#ifndef RZXML_ELEMENT_RANGES_HPP
#define RZXML_ELEMENT_RANGES_HPP

#include <cstdint>

#include "../rzxml.h"
#include "ranges.hpp"

namespace rzxml {

// The children of an element, which may change while a loop runs. The
// iterator keeps the index it stands on and the parent's child count when
// it got there; ++ advances by one, less one for each child removed
// meanwhile (the count now below the kept one), so removing the current
// child inside range-for goes on with the child after it. The end is
// reached when the index reaches the parent's child count as it is then,
// so children appended during the loop are visited too. Only a count is
// kept, not which child went: removing a child before the current one goes
// on right as well, but removing one after it brings the loop back to the
// current child.
template <class Handle>
class ChildHandles {
public:
    class iterator {
    public:
        iterator() = default;
        explicit iterator(RZXMLElement* parent) : parent_(parent), countHere_(Count(parent)) {}
        Handle operator*() const { return Handle(parent_ == nullptr ? nullptr : parent_->GetChild(index_)); }
        iterator& operator++() {
            const int32_t count = Count(parent_);
            const int32_t removed = countHere_ > count ? countHere_ - count : 0;
            index_ += 1 - removed;
            if (index_ < 0) index_ = 0;
            countHere_ = count;
            return *this;
        }
        bool operator==(const iterator& other) const { return AtEnd() == other.AtEnd() && (AtEnd() || Same(other)); }
        bool operator!=(const iterator& other) const { return !(*this == other); }

    private:
        static int32_t Count(RZXMLElement* parent) { return parent == nullptr ? 0 : parent->GetChildCount(); }
        bool AtEnd() const { return index_ >= Count(parent_); }
        bool Same(const iterator& other) const { return parent_ == other.parent_ && index_ == other.index_; }

        RZXMLElement* parent_ = nullptr;
        int32_t index_ = 0;
        int32_t countHere_ = 0;
    };

    explicit ChildHandles(RZXMLElement* parent) : parent_(parent) {}
    iterator begin() const { return iterator(parent_); }
    iterator end() const { return iterator(); }
    // The count now (it follows the changes).
    int32_t size() const { return parent_ == nullptr ? 0 : parent_->GetChildCount(); }
    bool empty() const { return size() == 0; }

private:
    RZXMLElement* parent_;
};

// The descendants of an element in document order, itself left out, as
// DescendantRange walks them (a stack of its own: any depth is fine); do
// not change the tree while iterating.
template <class Handle>
class DescendantHandles {
public:
    class iterator {
    public:
        iterator() = default;
        explicit iterator(RZXMLElement* root) : walk_(root) {}
        Handle operator*() const { return Handle(*walk_); }
        iterator& operator++() {
            ++walk_;
            return *this;
        }
        bool operator==(const iterator& other) const { return walk_ == other.walk_; }
        bool operator!=(const iterator& other) const { return walk_ != other.walk_; }

    private:
        detail::DescendantRange::iterator walk_;
    };

    explicit DescendantHandles(RZXMLElement* root) : root_(root) {}
    iterator begin() const { return iterator(root_); }
    iterator end() const { return iterator(); }

private:
    RZXMLElement* root_;
};

// The elements of a result list, in list order.
template <class Handle>
class ListHandles {
public:
    class iterator {
    public:
        iterator(RZXMLListElement* list, int32_t index) : list_(list), index_(index) {}
        Handle operator*() const { return Handle(list_->GetElement(index_)); }
        iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const iterator& other) const { return index_ == other.index_; }
        bool operator!=(const iterator& other) const { return index_ != other.index_; }

    private:
        RZXMLListElement* list_;
        int32_t index_;
    };

    explicit ListHandles(RZXMLListElement* list) : list_(list) {}
    iterator begin() const { return iterator(list_, 0); }
    iterator end() const { return iterator(list_, size()); }
    int32_t size() const { return list_ == nullptr ? 0 : list_->GetCount(); }

private:
    RZXMLListElement* list_;
};

}  // namespace rzxml

#endif  // RZXML_ELEMENT_RANGES_HPP
