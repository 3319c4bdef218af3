// rzxml/ranges.hpp: range-for over an element's children and descendants,
// a result list's items and an attribute chain; the first child of a name.
#ifndef RZXML_RANGES_HPP
#define RZXML_RANGES_HPP

#include <cstdint>
#include <string_view>
#include <vector>

#include "../rzxml.h"
#include "api.hpp"
#include "views.hpp"

namespace rzxml {

// Index-based iterator over a container that answers Count() and At(i).
template <class Owner, class Item>
class IndexIterator {
public:
    IndexIterator(Owner* owner, int32_t index) : owner_(owner), index_(index) {}
    Item* operator*() const { return At(owner_, index_); }
    IndexIterator& operator++() {
        ++index_;
        return *this;
    }
    bool operator==(const IndexIterator& other) const { return index_ == other.index_; }
    bool operator!=(const IndexIterator& other) const { return index_ != other.index_; }

private:
    static RZXMLElement* At(RZXMLElement* element, int32_t i) { return element->GetChild(i); }
    static RZXMLElement* At(RZXMLListElement* list, int32_t i) { return list->GetElement(i); }
    Owner* owner_;
    int32_t index_;
};

// The children of an element, in order; the count is taken when the range
// is made, so do not add or remove children while iterating.
class ChildRange {
public:
    explicit ChildRange(RZXMLElement* element)
        : element_(element), count_(element == nullptr ? 0 : element->GetChildCount()) {}
    IndexIterator<RZXMLElement, RZXMLElement> begin() const { return {element_, 0}; }
    IndexIterator<RZXMLElement, RZXMLElement> end() const { return {element_, count_}; }
    int32_t size() const { return count_; }

private:
    RZXMLElement* element_;
    int32_t count_;
};

// The elements of a result list, in list order.
class ItemRange {
public:
    explicit ItemRange(RZXMLListElement* list) : list_(list), count_(list == nullptr ? 0 : list->GetCount()) {}
    IndexIterator<RZXMLListElement, RZXMLElement> begin() const { return {list_, 0}; }
    IndexIterator<RZXMLListElement, RZXMLElement> end() const { return {list_, count_}; }
    int32_t size() const { return count_; }

private:
    RZXMLListElement* list_;
    int32_t count_;
};

// An attribute chain from its head, following the next members.
class AttributeRange {
public:
    class iterator {
    public:
        explicit iterator(RZXMLAttribute* at) : at_(at) {}
        RZXMLAttribute* operator*() const { return at_; }
        iterator& operator++() {
            at_ = at_->next;
            return *this;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }
        bool operator!=(const iterator& other) const { return at_ != other.at_; }

    private:
        RZXMLAttribute* at_;
    };
    explicit AttributeRange(RZXMLAttribute* first) : first_(first) {}
    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(nullptr); }

private:
    RZXMLAttribute* first_;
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
inline ItemRange Items(RZXMLListElement* list) { return ItemRange(list); }
inline AttributeRange Attributes(RZXMLAttribute* first) { return AttributeRange(first); }
inline AttributeRange Attributes(RZXMLTag* tag) {
    return AttributeRange(tag == nullptr ? nullptr : tag->firstAttribute);
}
inline AttributeRange Attributes(RZXMLElement* element) {
    return Attributes(element == nullptr ? nullptr : element->tag);
}

// The first child of parent whose tag name is exactly name; null when there
// is none or parent is null.
inline RZXMLElement* FindChild(RZXMLElement* parent, std::u16string_view name) {
    for (RZXMLElement* child : Children(parent)) {
        if (child != nullptr && child->tag != nullptr && child->tag->name != nullptr && TagName(child) == name) {
            return child;
        }
    }
    return nullptr;
}

// The same for the owning handles.
inline ChildRange Children(const ElementPtr& element) { return Children(element.get()); }
inline DescendantRange Descendants(const ElementPtr& element) { return Descendants(element.get()); }
inline ItemRange Items(const ListPtr& list) { return Items(list.get()); }
inline AttributeRange Attributes(const ElementPtr& element) { return Attributes(element.get()); }
inline AttributeRange Attributes(const TagPtr& tag) { return Attributes(tag.get()); }
inline AttributeRange Attributes(const AttributePtr& first) { return Attributes(first.get()); }
inline RZXMLElement* FindChild(const ElementPtr& parent, std::u16string_view name) {
    return FindChild(parent.get(), name);
}

}  // namespace rzxml

#endif  // RZXML_RANGES_HPP
