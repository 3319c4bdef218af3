// The element tree: ownership, copying, insertion and removal of children.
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
      storageOffset(0),
      indexInParent(0) {}

namespace {

// What one element owns that the walk over its children never reads:
// released as the walk arrives, while the element's memory is at hand.
void ReleaseTagAndText(RZXMLElement& element, rzxml::Reclaimer& reclaimer) {
    Construct::Destroy(element.tag, reclaimer);
    rzxml::FreeString(element.bodyText, reclaimer);
}

}  // namespace

// Destroys every descendant of root, then what root itself owns, with a
// loop over the tree in document order. Each element's tag and body text
// go as the loop arrives at it. An element whose last child the loop
// enters goes at once as well, while it is at hand: nothing is left in it
// to come back for, so the child takes over the element's way back (its
// parent link and index become the element's), and the climb from the end
// of a chain of last children goes straight to where the chain began
// instead of through every element of it, long after they left the
// caches. A parsed tree is thus released mostly in the order it lies in
// memory. The links the climb goes by are mended on the way down where
// they are wrong, so a walk always finds its way back, and the climb takes
// the index as it is instead of the shared NextAfterChild step
// (tree_walk.h), which would check it against the parent's array again.
void Construct::ReleaseContents(RZXMLElement& root, rzxml::Reclaimer& reclaimer) {
    RZXMLElement* node = &root;
    int32_t next = 0;  // the next child of node to release
    ReleaseTagAndText(root, reclaimer);
    for (;;) {
        if (next < node->childCount && node->children != nullptr) {
            RZXMLElement* child = node->children[next];
            if (child == nullptr) {
                ++next;
                continue;
            }
            RZXMLElement* up = node;
            int32_t index = next;
            if (next + 1 < node->childCount) {
                // The next sibling lies beyond this child's subtree in memory;
                // fetching it now hides that miss behind the subtree's work.
                __builtin_prefetch(node->children[next + 1]);
            } else if (node != &root) {
                up = node->parent;
                index = IndexInParent(*node);
                rzxml::DropChildArray(node->children, reclaimer);
                Drop(node, reclaimer);
            }
            if (child->parent != up) child->parent = up;
            if (IndexInParent(*child) != index) IndexInParent(*child) = index;
            node = child;
            next = 0;
            ReleaseTagAndText(*node, reclaimer);
            continue;
        }
        RZXMLElement* up = node->parent;
        const int32_t index = IndexInParent(*node);
        rzxml::DropChildArray(node->children, reclaimer);
        if (node == &root) break;
        Drop(node, reclaimer);
        node = up;
        next = index + 1;
    }
    root.children = nullptr;
    root.childCount = 0;
    root.tag = nullptr;
    root.bodyText = nullptr;
    root.bodyTextLength = 0;
}

void Construct::Destroy(RZXMLElement* element, rzxml::Reclaimer& reclaimer) {
    if (element == nullptr) return;
    ReleaseContents(*element, reclaimer);
    Drop(element, reclaimer);
}

void Construct::Destroy(RZXMLElement* element) {
    rzxml::Reclaimer reclaimer;
    Destroy(element, reclaimer);
}

// The library releases elements through Construct::Destroy and never runs
// this; it releases what the element owns all the same.
RZXMLElement::~RZXMLElement() {
    rzxml::Reclaimer reclaimer;
    Construct::ReleaseContents(*this, reclaimer);
    parent = nullptr;
}

#if defined(RZXML_MSVC_SLOT0)
void* RZXMLElement::DeletingDestructor(unsigned int flags) { return Construct::DeletingDestructor(this, flags); }
#endif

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
        Construct::Destroy(copy);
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
        Construct::Destroy(copy);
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
void MoveDown(RZXMLElement& element, int32_t from, int32_t to, rzxml::PageBuilder& builder) {
    RZXMLElement* original = element.children[from];
    RZXMLElement* copy = Construct::CopyElement(original, builder);
    element.children[from] = nullptr;
    if (copy == nullptr) {
        rzxml::PlaceChild(element, to, original);
        return;
    }
    rzxml::PlaceChild(element, to, copy);
    Construct::Destroy(original);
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
    {
        rzxml::Reclaimer reclaimer;
        while (removed != nullptr) {
            RZXMLElement* following = removed->parent;
            Construct::Destroy(removed, reclaimer);
            removed = following;
        }
    }
    rzxml::PageBuilder builder;
    int32_t kept = 0;
    for (int32_t i = 0; i < childCount; ++i) {
        if (children[i] == nullptr) continue;
        if (i != kept) MoveDown(*this, i, kept, builder);
        ++kept;
    }
    childCount = kept;
    rzxml::TrimChildArray(*this);
    return true;
}

bool RZXMLElement::RemoveChild(int32_t index) {
    if (index < 0 || index >= childCount || children == nullptr) return false;
    Construct::Destroy(children[index]);
    children[index] = nullptr;
    rzxml::PageBuilder builder;
    for (int32_t i = index + 1; i < childCount; ++i) MoveDown(*this, i, i - 1, builder);
    --childCount;
    rzxml::TrimChildArray(*this);
    return true;
}

bool RZXMLElement::HasAttribute(const WideChar* wanted) {
    if (wanted == nullptr || tag == nullptr) return false;
    return tag->HasAttribute(wanted);
}

// Without memory for the copy the old body text stays.
void RZXMLElement::SetBodyText(const WideChar* text) { rzxml::AssignString(&bodyText, &bodyTextLength, text); }
