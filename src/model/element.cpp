// The element tree: ownership, copying, insertion and removal of children.
#include <new>

#include "child_array.h"
#include "compare.h"
#include "construct.h"
#include "storage.h"
#include "tree_walk.h"

using rzxml::detail::Construct;

RZXMLElement::RZXMLElement()
    : children(nullptr),
      parent(nullptr),
      tag(nullptr),
      bodyText(nullptr),
      bodyTextLength(0),
      childCount(0),
      childCapacity(0),
      indexInParent(0) {}

namespace {

// Destroys every descendant of root, deepest first, with a loop: each
// element is taken out of its parent's array before it is destroyed, so
// every destructor that runs meets an element without children.
void DestroyDescendants(RZXMLElement* root) {
    RZXMLElement* node = root;
    for (;;) {
        if (node->childCount > 0 && node->children != nullptr) {
            RZXMLElement* child = node->children[--node->childCount];
            if (child == nullptr) continue;
            // The next sibling lies beyond this child's subtree in memory;
            // fetching it now hides that miss behind the subtree's work.
            if (node->childCount > 0) __builtin_prefetch(node->children[node->childCount - 1]);
            child->parent = node;  // the way back up, whatever the link said before
            node = child;
            continue;
        }
        node->childCount = 0;
        if (node == root) return;
        RZXMLElement* up = node->parent;
        delete node;
        node = up;
    }
}

}  // namespace

RZXMLElement::~RZXMLElement() {
    DestroyDescendants(this);
    rzxml::ReleaseChildArray(*this);
    delete tag;
    tag = nullptr;
    rzxml::ReleaseString(&bodyText, &bodyTextLength);
    parent = nullptr;
}

RZXMLElement* Construct::NewElement() { return new (std::nothrow) RZXMLElement(); }

namespace {

// One element of a copy, without its children: a copied (or new empty)
// tag, the body text when it is not empty, and room for exactly its
// children (a copy never grows, so spare slots would only waste memory).
RZXMLElement* CopyShallow(const RZXMLElement& source) {
    RZXMLElement* copy = Construct::NewElement();
    if (copy == nullptr) return nullptr;
    copy->tag = Construct::CopyTag(source.tag);
    bool ok = copy->tag != nullptr;
    if (ok && source.bodyText != nullptr && source.bodyText[0] != 0) {
        ok = rzxml::AssignString(&copy->bodyText, &copy->bodyTextLength, source.bodyText);
    }
    if (ok && source.childCount > 0) ok = rzxml::ReserveExactChildSlots(*copy, source.childCount);
    if (!ok) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// Builds the copy while walking the source: cursor is the copy of the
// source element being visited.
struct CopyVisitor {
    RZXMLElement* root = nullptr;
    RZXMLElement* cursor = nullptr;

    rzxml::WalkStep Enter(const RZXMLElement* source, int32_t) {
        RZXMLElement* copy = CopyShallow(*source);
        if (copy == nullptr) return rzxml::WalkStep::Stop;
        if (cursor == nullptr) {
            root = copy;
        } else {
            rzxml::PlaceChild(*cursor, cursor->childCount, copy);
            ++cursor->childCount;
        }
        cursor = copy;
        return rzxml::WalkStep::Descend;
    }
    void Leave(const RZXMLElement*, int32_t) { cursor = cursor->parent; }
};

}  // namespace

// A copy that runs out of memory part of the way is destroyed whole, and
// the caller gets null: no half-copied subtree is ever handed out.
RZXMLElement* Construct::CopyElement(const RZXMLElement* source) {
    if (source == nullptr) return NewElement();
    CopyVisitor visitor;
    if (!rzxml::WalkTree(source, visitor)) {
        delete visitor.root;
        return nullptr;
    }
    return visitor.root;
}

// A child that another element holds, or that would become its own
// descendant, is refused: either would leave an element owned twice. Only a
// root can be an ancestor here (the child has no parent), and only one with
// children can be an ancestor other than this element, so the walk up runs
// just for that case.
bool RZXMLElement::AppendChild(RZXMLElement* child) {
    if (child == nullptr || child->parent != nullptr || child == this) return false;
    if (child->childCount > 0) {
        for (const RZXMLElement* up = parent; up != nullptr; up = up->parent) {
            if (up == child) return false;
        }
    }
    return rzxml::AppendFreshChild(*this, child);
}

RZXMLElement* RZXMLElement::AppendChildCopy(const RZXMLElement* source) {
    // Copy before growing: the source may be this element or an ancestor.
    RZXMLElement* copy = Construct::CopyElement(source);
    if (copy == nullptr) return nullptr;
    if (!rzxml::AppendFreshChild(*this, copy)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

WideChar* RZXMLElement::GetAttributeName(int32_t index) {
    if (index < 0 || tag == nullptr) return nullptr;
    return tag->GetAttributeName(index);
}

WideChar* RZXMLElement::GetAttributeValue(int32_t index) {
    if (index < 0 || tag == nullptr) return nullptr;
    return tag->GetAttributeValue(index);
}

WideChar* RZXMLElement::GetAttributeValueByName(const WideChar* wanted) {
    if (wanted == nullptr || tag == nullptr) return nullptr;
    return tag->GetAttributeValueByName(wanted);
}

RZXMLElement* RZXMLElement::GetChild(int32_t index) {
    if (index < 0 || index >= childCount || children == nullptr) return nullptr;
    return children[index];
}

RZXMLElement* RZXMLElement::GetParent() { return parent; }

WideChar* RZXMLElement::GetTagName() { return tag == nullptr ? nullptr : tag->GetName(); }

int32_t RZXMLElement::GetChildCount() { return childCount; }

bool RZXMLElement::InsertChildCopy(int32_t index, const RZXMLElement* source) {
    if (index < 0) index = 0;
    if (index > childCount) index = childCount;
    RZXMLElement* copy = Construct::CopyElement(source);
    if (copy == nullptr) return false;
    if (!rzxml::ReserveChildSlots(*this, static_cast<int64_t>(childCount) + 1)) {
        delete copy;
        return false;
    }
    for (int32_t i = childCount; i > index; --i) rzxml::PlaceChild(*this, i, children[i - 1]);
    rzxml::PlaceChild(*this, index, copy);
    ++childCount;
    return true;
}

namespace {

// Moves the child at from down to the empty slot to. A moved child is
// replaced by a deep copy of itself, so pointers to it no longer refer to
// the tree. Without memory for the copy the child moves as it is, which
// keeps the tree whole.
void MoveDown(RZXMLElement& element, int32_t from, int32_t to) {
    RZXMLElement* original = element.children[from];
    RZXMLElement* copy = Construct::CopyElement(original);
    element.children[from] = nullptr;
    if (copy == nullptr) {
        rzxml::PlaceChild(element, to, original);
        return;
    }
    rzxml::PlaceChild(element, to, copy);
    delete original;
}

}  // namespace

bool RZXMLElement::RemoveChildren(const WideChar* wanted) {
    if (childCount <= 0 || children == nullptr) return true;
    // The removed children are threaded through their parent links and
    // destroyed only after every comparison: wanted may be a child's own name.
    RZXMLElement* removed = nullptr;
    for (int32_t i = 0; i < childCount; ++i) {
        RZXMLElement* child = children[i];
        if (child == nullptr) continue;
        const WideChar* childName = child->tag == nullptr ? nullptr : child->tag->name;
        if (childName == nullptr) continue;
        if (wanted == nullptr || rzxml::CompareOrdinal(childName, wanted) == 0) {
            children[i] = nullptr;
            child->parent = removed;
            removed = child;
        }
    }
    if (removed == nullptr) return true;
    while (removed != nullptr) {
        RZXMLElement* following = removed->parent;
        delete removed;
        removed = following;
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < childCount; ++i) {
        if (children[i] == nullptr) continue;
        if (i != kept) MoveDown(*this, i, kept);
        ++kept;
    }
    childCount = kept;
    rzxml::TrimChildArray(*this);
    return true;
}

bool RZXMLElement::RemoveChild(int32_t index) {
    if (index < 0 || index >= childCount || children == nullptr) return false;
    delete children[index];
    children[index] = nullptr;
    for (int32_t i = index + 1; i < childCount; ++i) MoveDown(*this, i, i - 1);
    --childCount;
    rzxml::TrimChildArray(*this);
    return true;
}

bool RZXMLElement::HasAttribute(const WideChar* wanted) {
    if (wanted == nullptr || tag == nullptr) return false;
    return tag->HasAttribute(wanted);
}

// Without memory for the copy the old body text stays.
void RZXMLElement::SetBodyText(const WideChar* text) {
    rzxml::AssignString(&bodyText, &bodyTextLength, text);
}
