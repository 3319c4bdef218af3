// rzxml/ranges.hpp: the layer's own range-for over an element's children
// and descendants as raw pointers (the writers walk with them; a host walks
// with Element's children() and descendants()).
#ifndef RZXML_RANGES_HPP
#define RZXML_RANGES_HPP

#include <cstdint>
#include <vector>

#include "../rzxml.h"

namespace rzxml {
namespace detail {

// The children of an element, in order; the count is taken when the range
// is made, so do not add or remove children while iterating.
class ChildRange {
public:
    class iterator {
    public:
        iterator(RZXMLElement* element, int32_t index) : element_(element), index_(index) {}
        RZXMLElement* operator*() const { return element_->GetChild(index_); }
        iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const iterator& other) const { return index_ == other.index_; }
        bool operator!=(const iterator& other) const { return index_ != other.index_; }

    private:
        RZXMLElement* element_;
        int32_t index_;
    };
    explicit ChildRange(RZXMLElement* element)
        : element_(element), count_(element == nullptr ? 0 : element->GetChildCount()) {}
    iterator begin() const { return {element_, 0}; }
    iterator end() const { return {element_, count_}; }
    int32_t size() const { return count_; }

private:
    RZXMLElement* element_;
    int32_t count_;
};

// The descendants of an element, in document order (each element before
// its children, a whole subtree before the next sibling), the element
// itself left out. The iterator keeps its path down the tree on a stack of
// its own, so any depth is fine; do not change the tree while iterating.
class DescendantRange {
public:
    class iterator {
    public:
        iterator() = default;
        explicit iterator(RZXMLElement* root) {
            if (root != nullptr) {
                path_.push_back({root, 0});
                ++*this;
            }
        }
        RZXMLElement* operator*() const { return current_; }
        iterator& operator++() {
            current_ = nullptr;
            while (!path_.empty()) {
                Step& top = path_.back();
                if (top.next >= top.element->GetChildCount()) {
                    path_.pop_back();
                    continue;
                }
                RZXMLElement* child = top.element->GetChild(top.next++);
                if (child == nullptr) continue;
                path_.push_back({child, 0});
                current_ = child;
                return *this;
            }
            return *this;
        }
        bool operator==(const iterator& other) const { return current_ == other.current_; }
        bool operator!=(const iterator& other) const { return current_ != other.current_; }

    private:
        struct Step {
            RZXMLElement* element;
            int32_t next;
        };
        std::vector<Step> path_;
        RZXMLElement* current_ = nullptr;
    };
    explicit DescendantRange(RZXMLElement* root) : root_(root) {}
    iterator begin() const { return iterator(root_); }
    iterator end() const { return iterator(); }

private:
    RZXMLElement* root_;
};

inline ChildRange Children(RZXMLElement* element) { return ChildRange(element); }
inline DescendantRange Descendants(RZXMLElement* element) { return DescendantRange(element); }

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_RANGES_HPP
